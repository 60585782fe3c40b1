#pragma once

#include <cstdint>
#include <cstring>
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

  // How many times what the QoS rows of the endpoint show has changed: the
  // names, the partitions, the discovery data and the full QoS. Discovery
  // of a known endpoint changes them without a watcher call; a reader that
  // remembers the count it last showed knows whether to look again. A
  // setter given what the record already holds counts nothing (SetQos
  // always counts). m_fullQos is set just before SetQos.
  uint64_t GetQosChangeCount() const { return m_qosChanges; }

  std::string const& GetTopicName() const { return *m_topicName; }
  void SetTopicName(std::string const& name) { SetText(m_topicName, name); }
  std::string const& GetActualTopicName() const { return *m_actualTopicName; }
  void SetActualTopicName(std::string const& name) { SetText(m_actualTopicName, name); }
  std::string const& GetTypeName() const { return *m_typeName; }
  void SetTypeName(std::string const& name) { SetText(m_typeName, name); }
  std::string const& GetMetaString() const { return *m_metaString; }
  void SetMetaString(std::string const& meta) { m_metaString = SharedText(meta); }

 protected:
  EndpointInfo();
  void SetPartitions(dds_StringSeq const& names);
  void CountQosChange() { ++m_qosChanges; }
  // A payload's size from the network is at most its 256 bytes.
  static void ClampPayload(dds_UserDataQosPolicy& payload) {
    if (payload.size > sizeof payload.value) payload.size = sizeof payload.value;
  }
  // Keeps a copy of the endpoint's discovery data in `kept` (payload sizes
  // clamped, without the partition sequence, which belongs to the caller:
  // the partitions are kept as names) and counts a change when what it
  // holds differs from what was kept: discovery hands a known endpoint's
  // unchanged record again, with whatever its padding and the bytes after
  // its names and payloads happen to hold.
  template <class Sedp>
  void KeepSedp(Sedp& kept, Sedp const& sedp) {
    if (!SameSedp(kept, sedp)) {
      std::memcpy(static_cast<void*>(&kept), &sedp, sizeof kept);
      ClampPayload(kept.user_data);
      ClampPayload(kept.topic_data);
      ClampPayload(kept.group_data);
      std::memset(static_cast<void*>(&kept.partition), 0, sizeof kept.partition);
      CountQosChange();
    }
    SetPartitions(sedp.partition.name);
  }
  // Member by member, partitions aside: names up to their end, payloads up
  // to their (clamped) size.
  static bool SameSedp(dds_PublicationBuiltinTopicData const& a, dds_PublicationBuiltinTopicData const& b);
  static bool SameSedp(dds_SubscriptionBuiltinTopicData const& a, dds_SubscriptionBuiltinTopicData const& b);

 private:
  // The texts are shared among all records that hold the same one: many
  // endpoints use one topic and type, and a type description can be large.
  // A text is immutable once shared; a setter replaces the record's pointer.
  static std::shared_ptr<const std::string> SharedText(std::string const& text);
  // Replaces the text and counts the change when it differs.
  void SetText(std::shared_ptr<const std::string>& text, std::string const& value);

  std::shared_ptr<const std::string> m_topicName;        // from discovery; empty while known only from a description
  std::shared_ptr<const std::string> m_actualTopicName;  // from the monitoring description
  std::shared_ptr<const std::string> m_typeName;
  std::shared_ptr<const std::string> m_metaString;       // type description text from the monitoring description
  uint64_t m_qosChanges = 0;
};
