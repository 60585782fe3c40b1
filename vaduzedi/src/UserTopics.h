// UserTopics: the types registered in a participant and the topics made
// for them. Registering a type or creating a topic again is allowed: a
// topic of the same name and type is the same topic.
#pragma once

#include <dds/dds.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "UserTopic.h"

namespace vaduzedi {

class UserTopics {
 public:
  // Registers (or registers again, replacing the type for topics created
  // later) the type under typeName.
  void RegisterType(const std::string& typeName, std::shared_ptr<const TypeSupportData> type);
  // The topic of that name, created in the Cyclone participant on first use;
  // null when the type is not registered, the name is taken by a topic of
  // another type, or Cyclone refuses it.
  std::shared_ptr<UserTopic> CreateTopic(dds_entity_t participant, const std::string& name,
                                         const std::string& typeName);
  // The topic behind a handle, null when it is not one of ours.
  std::shared_ptr<UserTopic> Find(const void* handle) const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<const TypeSupportData>> m_types;
  std::map<std::string, std::shared_ptr<UserTopic>> m_topics;
};

}  // namespace vaduzedi
