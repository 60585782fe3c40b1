/*
 * Keeps the process-wide map from API handle addresses to shared entity pointers, with one mutex
 * guarding every insertion, removal and lookup.
 */
#include "EntityRegistry.h"

namespace vaduzedi {

EntityRegistry& EntityRegistry::Instance() {
  // Never destroyed: API calls may come from threads that outlive static
  // destruction at process exit.
  static EntityRegistry* instance = new EntityRegistry();
  return *instance;
}

void EntityRegistry::Add(const void* handle, std::shared_ptr<Entity> entity) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Adding a handle that is already present replaces its entry and drops the registry's reference
  // to the old entity.
  m_entities[handle] = std::move(entity);
}

std::shared_ptr<Entity> EntityRegistry::Remove(const void* handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_entities.find(handle);
  if (it == m_entities.end()) return nullptr;
  // The entity is moved out to the caller, so if no other reference is left, it is destroyed after
  // the lock is released.
  std::shared_ptr<Entity> e = std::move(it->second);
  m_entities.erase(it);
  return e;
}

std::shared_ptr<Entity> EntityRegistry::FindAny(const void* handle) const {
  // A null handle returns at once without taking the lock.
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_entities.find(handle);
  return it == m_entities.end() ? nullptr : it->second;
}

}  // namespace vaduzedi
