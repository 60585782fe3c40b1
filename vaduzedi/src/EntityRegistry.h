// EntityRegistry: the process-wide table of live handles. Every API call
// looks its handle up here first, so a NULL, foreign or deleted handle gives
// an error instead of a crash, and the shared pointer it returns keeps the
// entity alive for the duration of the call.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "Entity.h"

namespace vaduzedi {

class EntityRegistry {
 public:
  static EntityRegistry& Instance();

  void Add(const void* handle, std::shared_ptr<Entity> entity);
  // Removes the handle; returns the entity (null when it was not there).
  std::shared_ptr<Entity> Remove(const void* handle);

  template <class T>
  std::shared_ptr<T> Find(const void* handle, EntityKind kind) const {
    std::shared_ptr<Entity> e = FindAny(handle);
    if (!e || e->Kind() != kind) return nullptr;
    return std::static_pointer_cast<T>(e);
  }

 private:
  EntityRegistry() = default;
  std::shared_ptr<Entity> FindAny(const void* handle) const;

  mutable std::mutex m_mutex;
  std::unordered_map<const void*, std::shared_ptr<Entity>> m_entities;
};

}  // namespace vaduzedi
