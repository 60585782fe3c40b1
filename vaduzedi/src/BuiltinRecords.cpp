/*
 * Fills the API's discovery records from Cyclone builtin-topic samples. Each record starts zeroed
 * and gets its keys copied from the sample's GUIDs. Names are copied into fixed 256-byte arrays.
 * Writer or reader QoS is converted into a temporary and then copied into the record policy by
 * policy. Presentation, topic data, group data and partitions are read straight from the sample's
 * QoS, and the partition names go back to the caller in a separate vector.
 */
#include "BuiltinRecords.h"

#include <cstring>

#include "GuidUtil.h"
#include "QosConversion.h"

namespace vaduzedi {

// The whole array is zeroed first, so copying at most 255 bytes always leaves a terminator. A null
// source gives the empty string. For example, a 300-character name keeps its first 255 bytes, and
// byte 255 stays zero.
void CopyName(char (&dst)[256], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (!src) return;
  size_t n = strnlen(src, sizeof dst - 1);
  std::memcpy(dst, src, n);
}

// Only the first 12 of the GUID's bytes go into the key; every other field of the record stays
// zero.
void ParticipantKeyRecord(const dds_guid_t& key, dds_ParticipantBuiltinTopicData& out) {
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.key.value, key.v, 12);
}

void EndpointKeyRecord(const dds_guid_t& key, const dds_guid_t& participant_key, dds_BuiltinTopicKey_t& key_out,
                       dds_BuiltinTopicKey_t& participant_key_out) {
  std::memset(&key_out, 0, sizeof key_out);
  // Only the first word of the endpoint key is set, to the entity id; the other words stay zero
  // from the memset.
  key_out.value[0] = GuidFromCyclone(key).entity_id;
  std::memset(&participant_key_out, 0, sizeof participant_key_out);
  std::memcpy(participant_key_out.value, participant_key.v, 12);
}

void ParticipantRecordFromCyclone(const dds_builtintopic_participant_t& sample, dds_ParticipantBuiltinTopicData& out) {
  // This must run first, because it zeroes the whole record; user data is then written over the
  // zeroed field.
  ParticipantKeyRecord(sample.key, out);
  UserDataFromCyclone(sample.qos, out.user_data);
}

void PublicationRecordFromCyclone(const dds_builtintopic_endpoint_t& sample, dds_PublicationBuiltinTopicData& out,
                                  std::vector<std::string>& partitions) {
  std::memset(&out, 0, sizeof out);
  EndpointKeyRecord(sample.key, sample.participant_key, out.key, out.participant_key);
  CopyName(out.topic_name, sample.topic_name);
  CopyName(out.type_name, sample.type_name);
  // This is a temporary. Only the policies that the publication record has a field for are copied
  // out of it.
  dds_DataWriterQos w;
  WriterQosFromCyclone(sample.qos, w);
  out.durability = w.durability;
  out.durability_service = w.durability_service;
  out.deadline = w.deadline;
  out.latency_budget = w.latency_budget;
  out.liveliness = w.liveliness;
  out.reliability = w.reliability;
  out.lifespan = w.lifespan;
  out.user_data = w.user_data;
  out.ownership = w.ownership;
  out.ownership_strength = w.ownership_strength;
  out.destination_order = w.destination_order;
  // These come from the sample's QoS directly, not from the converted writer QoS.
  out.presentation = PresentationFromCyclone(sample.qos);
  TopicDataFromCyclone(sample.qos, out.topic_data);
  GroupDataFromCyclone(sample.qos, out.group_data);
  // Assignment replaces whatever the caller's vector held before.
  partitions = PartitionsFromCyclone(sample.qos);
}

void SubscriptionRecordFromCyclone(const dds_builtintopic_endpoint_t& sample, dds_SubscriptionBuiltinTopicData& out,
                                   std::vector<std::string>& partitions) {
  std::memset(&out, 0, sizeof out);
  EndpointKeyRecord(sample.key, sample.participant_key, out.key, out.participant_key);
  CopyName(out.topic_name, sample.topic_name);
  CopyName(out.type_name, sample.type_name);
  // The reader record takes time_based_filter in place of the writer-only durability_service,
  // lifespan and ownership_strength.
  dds_DataReaderQos r;
  ReaderQosFromCyclone(sample.qos, r);
  out.durability = r.durability;
  out.deadline = r.deadline;
  out.latency_budget = r.latency_budget;
  out.liveliness = r.liveliness;
  out.reliability = r.reliability;
  out.ownership = r.ownership;
  out.destination_order = r.destination_order;
  out.user_data = r.user_data;
  out.time_based_filter = r.time_based_filter;
  out.presentation = PresentationFromCyclone(sample.qos);
  TopicDataFromCyclone(sample.qos, out.topic_data);
  GroupDataFromCyclone(sample.qos, out.group_data);
  partitions = PartitionsFromCyclone(sample.qos);
}

}  // namespace vaduzedi
