/*
 * Stores marks in a deque kept in arrival order, with a Guid index pointing into it; each method
 * holds the one mutex.
 */
#include "PendingChanges.h"

void PendingChanges::Mark(const Guid& guid, uint8_t kinds) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto found = m_index.find(guid);
  // A repeated Guid ORs its kinds into its queued entry, which keeps its place.
  if (found != m_index.end()) {
    found->second->kinds |= kinds;
    return;
  }
  m_order.push_back(Change{guid, kinds});
  m_index.emplace(guid, &m_order.back());
}

bool PendingChanges::Take(size_t max, std::vector<Change>& out) {
  out.clear();
  std::lock_guard<std::mutex> lock(m_lock);
  while (out.size() < max && !m_order.empty()) {
    out.push_back(m_order.front());
    // The index entry goes before the pop, so no pointer to a removed entry stays.
    m_index.erase(m_order.front().guid);
    m_order.pop_front();
  }
  // With five entries and max 2, two are taken and true is returned.
  return !m_order.empty();
}

bool PendingChanges::Empty() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_order.empty();
}

size_t PendingChanges::Size() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_order.size();
}

void PendingChanges::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_order.clear();
  m_index.clear();
}
