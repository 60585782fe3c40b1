/*
 * Refill hands kept records out, last given first; Give keeps returned records up to the capacity,
 * each under one lock per call.
 */
#include "MonitoringSamplePool.h"

namespace vaduzedi {

void MonitoringSamplePool::Refill(std::vector<std::unique_ptr<MonitoringSample>>& spares, size_t want) {
  std::lock_guard<std::mutex> lock(m_mutex);
  while (spares.size() < want && !m_kept.empty()) {
    spares.push_back(std::move(m_kept.back()));
    m_kept.pop_back();
  }
}

void MonitoringSamplePool::Give(std::vector<std::unique_ptr<MonitoringSample>>& samples) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& s : samples) {
      // Once the pool is full the loop stops; the rest, and any null entries, are destroyed by the
      // clear below.
      if (m_kept.size() >= m_capacity) break;
      if (s) m_kept.push_back(std::move(s));
    }
  }
  samples.clear();  // frees the surplus outside the lock
}

size_t MonitoringSamplePool::Kept() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_kept.size();
}

}  // namespace vaduzedi
