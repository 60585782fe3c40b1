#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EntityInfo.h"

// Common part of a data writer and a data reader.
class EndpointInfo : public EntityInfo {
 public:
  ~EndpointInfo() override;

  Guid m_participantGuid;                // the owning participant (entity id 0)
  std::vector<std::string> m_partitions; // from discovery, in its order
  // True once a monitoring description has supplied the complete QoS; until
  // then only the discovery subset (GetSedp) is known.
  bool m_fullQos = false;

  std::string const& GetTopicName() const { return *m_topicName; }
  void SetTopicName(std::string const& name) { m_topicName = SharedText(name); }
  std::string const& GetActualTopicName() const { return *m_actualTopicName; }
  void SetActualTopicName(std::string const& name) { m_actualTopicName = SharedText(name); }
  std::string const& GetTypeName() const { return *m_typeName; }
  void SetTypeName(std::string const& name) { m_typeName = SharedText(name); }
  std::string const& GetMetaString() const { return *m_metaString; }
  void SetMetaString(std::string const& meta) { m_metaString = SharedText(meta); }

 protected:
  EndpointInfo();
  void SetPartitions(dds_StringSeq const& names);

 private:
  // The texts are shared among all records that hold the same one: many
  // endpoints use one topic and type, and a type description can be large.
  // A text is immutable once shared; a setter replaces the record's pointer.
  static std::shared_ptr<const std::string> SharedText(std::string const& text);

  std::shared_ptr<const std::string> m_topicName;        // from discovery; empty while known only from a description
  std::shared_ptr<const std::string> m_actualTopicName;  // from the monitoring description
  std::shared_ptr<const std::string> m_typeName;
  std::shared_ptr<const std::string> m_metaString;       // type description text from the monitoring description
};
