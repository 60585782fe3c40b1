#pragma once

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

  std::string const& GetTopicName() const { return m_topicName; }
  void SetTopicName(std::string const& name) { m_topicName = name; }
  std::string const& GetActualTopicName() const { return m_actualTopicName; }
  void SetActualTopicName(std::string const& name) { m_actualTopicName = name; }
  std::string const& GetTypeName() const { return m_typeName; }
  void SetTypeName(std::string const& name) { m_typeName = name; }
  std::string const& GetMetaString() const { return m_metaString; }
  void SetMetaString(std::string const& meta) { m_metaString = meta; }

 protected:
  EndpointInfo() = default;
  void SetPartitions(dds_StringSeq const& names);

 private:
  std::string m_topicName;        // from discovery; empty while known only from a description
  std::string m_actualTopicName;  // from the monitoring description
  std::string m_typeName;
  std::string m_metaString;       // type description text from the monitoring description
};
