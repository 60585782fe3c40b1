// Entity: common base of the layer's entities, so that the registry can
// check a handle's kind before using it.
#pragma once

namespace vaduzedi {

enum class EntityKind { Participant, Subscriber, Reader };

class Entity {
 public:
  explicit Entity(EntityKind kind) : m_kind(kind) {}
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  EntityKind Kind() const { return m_kind; }

 private:
  const EntityKind m_kind;
};

}  // namespace vaduzedi
