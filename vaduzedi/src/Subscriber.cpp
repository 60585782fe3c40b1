/*
 * Keeps a subscriber's readers in a vector of shared pointers under a mutex. Lookups by pointer or
 * by name scan it linearly, and Readers returns a copy so callers can iterate without holding the
 * lock.
 */
#include "Subscriber.h"

#include <algorithm>

#include "Reader.h"

namespace vaduzedi {

Subscriber::Subscriber(Participant* participant, bool builtin)
    : Entity(EntityKind::Subscriber), m_participant(participant), m_builtin(builtin) {}

Subscriber::~Subscriber() = default;

void Subscriber::AddReader(std::shared_ptr<Reader> reader) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_readers.push_back(std::move(reader));
}

std::shared_ptr<Reader> Subscriber::RemoveReader(const Reader* reader) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = std::find_if(m_readers.begin(), m_readers.end(),
                         [reader](const std::shared_ptr<Reader>& r) { return r.get() == reader; });
  if (it == m_readers.end()) return nullptr;
  // The reference is handed to the caller, so if this was the reader's last owner it is destroyed
  // outside this lock.
  std::shared_ptr<Reader> r = std::move(*it);
  m_readers.erase(it);
  return r;
}

std::shared_ptr<Reader> Subscriber::FindReader(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& r : m_readers)
    if (r->Name() == name) return r;
  return nullptr;
}

std::vector<std::shared_ptr<Reader>> Subscriber::Readers() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_readers;
}

}  // namespace vaduzedi
