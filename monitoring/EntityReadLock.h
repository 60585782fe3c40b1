#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

// Holds the Monitor's entity lock while it lives: record fields that
// middleware threads write are read consistently under it. Made by
// Monitor::LockEntities; movable, not copyable. May be taken again on the
// same thread (the lock is recursive). It stays on the thread that took it:
// that thread is the one it counts as holding the lock.
//
// The lock knows whether the current thread holds it through a read lock
// (IsHeldByCurrentThread): operations that must not run under it, such as
// Monitor::StopMonitoring, check it and refuse.
class EntityReadLock {
 public:
  explicit EntityReadLock(std::recursive_mutex& mutex) : m_lock(mutex) { Held().push_back(&mutex); }
  EntityReadLock(EntityReadLock&& other) noexcept = default;
  EntityReadLock& operator=(EntityReadLock&& other) noexcept {
    if (this != &other) {
      Unlock();
      m_lock = std::move(other.m_lock);
    }
    return *this;
  }
  EntityReadLock(EntityReadLock const&) = delete;
  EntityReadLock& operator=(EntityReadLock const&) = delete;
  ~EntityReadLock() { Unlock(); }

  // Releases the lock before the end of the scope.
  void Unlock() {
    if (!m_lock.owns_lock()) return;
    auto& held = Held();
    auto it = std::find(held.rbegin(), held.rend(), m_lock.mutex());
    if (it != held.rend()) held.erase(std::next(it).base());
    m_lock.unlock();
  }

  bool OwnsLock() const { return m_lock.owns_lock(); }

  // True while the calling thread holds a read lock of that mutex.
  static bool IsHeldByCurrentThread(std::recursive_mutex const& mutex) {
    auto const& held = Held();
    return std::find(held.begin(), held.end(), &mutex) != held.end();
  }

 private:
  // The mutexes that read locks of this thread hold, once per read lock.
  static std::vector<std::recursive_mutex const*>& Held() {
    thread_local std::vector<std::recursive_mutex const*> held;
    return held;
  }

  std::unique_lock<std::recursive_mutex> m_lock;
};
