/*
 * Creates Cyclone topics for registered types under one mutex. A topic is first looked up by name.
 * Otherwise it is built with a raw sertype whose key mode comes from the type's meta string. It is
 * then recorded, so later calls and handle lookups find it.
 */
#include "UserTopics.h"

#include "RawSertype.h"

namespace vaduzedi {

void UserTopics::RegisterType(const std::string& typeName, std::shared_ptr<const TypeSupportData> type) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_types[typeName] = std::move(type);
}

std::shared_ptr<UserTopic> UserTopics::CreateTopic(dds_entity_t participant, const std::string& name,
                                                   const std::string& typeName) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto existing = m_topics.find(name);
  // The same name and type returns the existing topic; the same name with another type returns
  // null.
  if (existing != m_topics.end())
    return existing->second->TypeName() == typeName ? existing->second : nullptr;
  auto type = m_types.find(typeName);
  if (type == m_types.end()) return nullptr;
  struct ddsi_sertype* st = vaduzedi_raw_sertype_new(typeName.c_str(), type->second->meta.Keyed());
  if (st == nullptr) return nullptr;
  dds_entity_t topic = dds_create_topic_sertype(participant, name.c_str(), &st, nullptr, nullptr, nullptr);
  if (topic <= 0) return nullptr;  // what becomes of st is Cyclone's then
  // The topic keeps its own reference to the type, so registering typeName again later does not
  // change this topic's type.
  auto t = std::make_shared<UserTopic>(name, typeName, topic, type->second);
  m_topics.emplace(name, t);
  return t;
}

std::shared_ptr<UserTopic> UserTopics::Find(const void* handle) const {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& t : m_topics)
    if (static_cast<const void*>(t.second->Handle()) == handle) return t.second;
  return nullptr;
}

}  // namespace vaduzedi
