#include "UserTopics.h"

#include "RawSertype.h"

namespace vaduzedi {

namespace {

std::mutex g_metaMutex;
std::map<dds_entity_t, std::string> g_metaStrings;

}  // namespace

UserTopics::~UserTopics() {
  std::lock_guard<std::mutex> lock(g_metaMutex);
  for (const auto& t : m_topics) g_metaStrings.erase(t.second->Cyclone());
}

bool UserTopics::MetaStringOf(dds_entity_t topic, std::string& meta) {
  std::lock_guard<std::mutex> lock(g_metaMutex);
  auto it = g_metaStrings.find(topic);
  if (it == g_metaStrings.end()) return false;
  meta = it->second;
  return true;
}

void UserTopics::RegisterType(const std::string& typeName, std::shared_ptr<const TypeSupportData> type) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_types[typeName] = std::move(type);
}

std::shared_ptr<UserTopic> UserTopics::CreateTopic(dds_entity_t participant, const std::string& name,
                                                   const std::string& typeName) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto existing = m_topics.find(name);
  if (existing != m_topics.end())
    return existing->second->TypeName() == typeName ? existing->second : nullptr;
  auto type = m_types.find(typeName);
  if (type == m_types.end()) return nullptr;
  struct ddsi_sertype* st = vaduzedi_raw_sertype_new(typeName.c_str(), type->second->meta.Keyed());
  if (st == nullptr) return nullptr;
  dds_entity_t topic = dds_create_topic_sertype(participant, name.c_str(), &st, nullptr, nullptr, nullptr);
  if (topic <= 0) return nullptr;  // what becomes of st is Cyclone's then
  auto t = std::make_shared<UserTopic>(name, typeName, topic, type->second);
  m_topics.emplace(name, t);
  {
    std::lock_guard<std::mutex> metaLock(g_metaMutex);
    g_metaStrings[topic] = type->second->meta.Format();
  }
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
