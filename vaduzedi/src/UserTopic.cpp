/*
 * Stores a topic's names and Cyclone entity, plus a shared reference that keeps its registered
 * type alive.
 */
#include "UserTopic.h"

namespace vaduzedi {

UserTopic::UserTopic(std::string name, std::string typeName, dds_entity_t topic,
                     std::shared_ptr<const TypeSupportData> type)
    : m_name(std::move(name)), m_typeName(std::move(typeName)), m_topic(topic), m_type(std::move(type)) {}

}  // namespace vaduzedi
