// UserTopic: a topic made through the API for a registered type; its
// Cyclone topic uses the raw sertype, so its readers keep samples
// serialised. The handle doubles as the topic description.
#pragma once

#include <dds/dds.h>

#include <memory>
#include <string>

#include "TypeSupport.h"
#include "vaduzedi.h"

struct _dds_Topic {
 protected:
  _dds_Topic() = default;
};
struct _dds_TopicDescription {
 protected:
  _dds_TopicDescription() = default;
};

namespace vaduzedi {

class UserTopic : public _dds_Topic, public _dds_TopicDescription {
 public:
  UserTopic(std::string name, std::string typeName, dds_entity_t topic,
            std::shared_ptr<const TypeSupportData> type);
  UserTopic(const UserTopic&) = delete;
  UserTopic& operator=(const UserTopic&) = delete;

  dds_Topic* Handle() { return this; }
  dds_TopicDescription* Description() { return this; }
  const std::string& Name() const { return m_name; }
  const std::string& TypeName() const { return m_typeName; }
  dds_entity_t Cyclone() const { return m_topic; }
  bool Keyed() const { return m_type->meta.Keyed(); }
  // The decoding description of the type; null when there is none.
  const cdr_meta* Meta() const { return m_type->cdrMeta.get(); }

 private:
  const std::string m_name;
  const std::string m_typeName;
  const dds_entity_t m_topic;
  // The registered type this topic was made for; kept whatever the caller
  // does with its type support.
  const std::shared_ptr<const TypeSupportData> m_type;
};

}  // namespace vaduzedi
