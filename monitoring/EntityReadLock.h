#pragma once

#include <mutex>

// Holds the Monitor's entity lock while it lives: record fields that
// middleware threads write are read consistently under it. Made by
// Monitor::LockEntities; movable, not copyable. May be taken again on the
// same thread (the lock is recursive).
class EntityReadLock {
 public:
  explicit EntityReadLock(std::recursive_mutex& mutex) : m_lock(mutex) {}
  EntityReadLock(EntityReadLock&&) noexcept = default;
  EntityReadLock& operator=(EntityReadLock&&) noexcept = default;

  // Releases the lock before the end of the scope.
  void Unlock() {
    if (m_lock.owns_lock()) m_lock.unlock();
  }

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
};
