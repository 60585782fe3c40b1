/*
 * Maps each of the six monitoring topics to its name, type descriptor and QoS, classifies topic
 * names, and turns wire samples of those topics into the MonitoringSample records the builtin
 * readers lend. Conversion first checks the texts against their bounds and refuses without
 * touching the record. Otherwise it resets every member, copies the key from the wire's leading
 * GUID and, only for valid data, the topic's other fields. Texts are copied into the record's own
 * strings and bound with BindTexts, so the record stands alone once the wire sample is gone.
 */
#include "MonitoringTopics.h"

#include <cstring>

#include "Monitoring.h"
#include "QosConversion.h"

namespace vaduzedi {

namespace {

// Indexed by the enum's value, so the order must follow MonitoringTopic's enumerators,
// ParticipantDescription at 0 through ReaderStatistics at 5.
const char* const kNames[kMonitoringTopicCount] = {
    "dds_DomainParticipantDescription",      "dds_DataWriterDescription",
    "dds_DataReaderDescription",             "dds_DomainParticipantEntityStatistics",
    "dds_DataWriterEntityStatistics",        "dds_DataReaderEntityStatistics",
};

// Copies the 12-byte prefix and the entity id as the wire struct holds it; no byte order is
// changed here.
dds_Guid_t GuidFromWire(const VaduzediMonitoring_Guid& g) {
  dds_Guid_t out;
  std::memcpy(out.prefix, g.prefix, 12);
  out.entity_id = g.entity_id;
  return out;
}

// D, P, C, L and T build their results by aggregate initialisation, so each vaduzedi.h type's
// members must be declared in the order listed.
dds_Duration_t D(const VaduzediMonitoring_Duration& d) { return dds_Duration_t{d.sec, d.nanosec}; }

DDSMonitoring_PacketStatistics P(const VaduzediMonitoring_PacketStatistics& p) {
  return DDSMonitoring_PacketStatistics{p.count, p.count_change, p.bytes, p.bytes_change};
}
DDSMonitoring_CountAndChange C(const VaduzediMonitoring_CountAndChange& c) {
  return DDSMonitoring_CountAndChange{c.count, c.change};
}
DDSMonitoring_CountChangeAndLast L(const VaduzediMonitoring_CountChangeAndLast& c) {
  return DDSMonitoring_CountChangeAndLast{c.total_count, c.total_count_change, c.last};
}
DDSMonitoring_TwoCountsAndChanges T(const VaduzediMonitoring_TwoCountsAndChanges& c) {
  return DDSMonitoring_TwoCountsAndChanges{c.count1, c.count1_change, c.count2, c.count2_change};
}

// Wire texts are untrusted: a null pointer becomes an empty text.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// A text no longer than `max` bytes (null counts as empty).
bool Within(const char* s, size_t max) { return s == nullptr || strnlen(s, max + 1) <= max; }

// Serves both endpoint description wire types, which share these three texts. Within reads at most
// max + 1 bytes, so an unterminated overlong text is refused without scanning to its end: with a
// bound of 3, "abcd..." stops at strnlen's 4 and fails.
template <class Wire>
bool DescriptionWithinBounds(const Wire& w) {
  return Within(w.type_name, dds_MONITORING_MAX_NAME_LENGTH) && Within(w.topic_name, dds_MONITORING_MAX_NAME_LENGTH) &&
         Within(w.meta_string, dds_MONITORING_MAX_META_STRING_LENGTH);
}

}  // namespace

// The pointers are c_str() of this object's own strings, valid only while those strings are
// unchanged and the object stays put; any change to them needs another call. Only the two endpoint
// descriptions have text members. A null meta_string, not an empty one, marks a description that
// had none.
void MonitoringSample::BindTexts() {
  switch (topic) {
    case MonitoringTopic::WriterDescription:
      record.writer.type_name = type_name.c_str();
      record.writer.topic_name = topic_name.c_str();
      record.writer.meta_string = has_meta_string ? meta_string.c_str() : nullptr;
      break;
    case MonitoringTopic::ReaderDescription:
      record.reader.type_name = type_name.c_str();
      record.reader.topic_name = topic_name.c_str();
      record.reader.meta_string = has_meta_string ? meta_string.c_str() : nullptr;
      break;
    default:
      break;
  }
}

// Keep-last 1 leaves each instance, one entity's GUID, only its newest sample. Descriptions are
// transient-local so later readers still receive them; statistics are volatile. The lifecycle
// setting disposes an instance when its writer unregisters it.
dds_qos_t* MonitoringTopicQos(MonitoringTopic topic) {
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 1);
  dds_qset_durability(q, IsDescriptionTopic(topic) ? DDS_DURABILITY_TRANSIENT_LOCAL : DDS_DURABILITY_VOLATILE);
  dds_qset_writer_data_lifecycle(q, true);
  return q;
}

// topic must be one of the six enumerators, as its value indexes kNames directly.
const char* MonitoringTopicName(MonitoringTopic topic) { return kNames[static_cast<int>(topic)]; }

const dds_topic_descriptor_t* MonitoringTopicDescriptor(MonitoringTopic topic) {
  switch (topic) {
    case MonitoringTopic::ParticipantDescription: return &VaduzediMonitoring_ParticipantDescription_desc;
    case MonitoringTopic::WriterDescription: return &VaduzediMonitoring_DataWriterDescription_desc;
    case MonitoringTopic::ReaderDescription: return &VaduzediMonitoring_DataReaderDescription_desc;
    case MonitoringTopic::ParticipantStatistics: return &VaduzediMonitoring_ParticipantStatistics_desc;
    case MonitoringTopic::WriterStatistics: return &VaduzediMonitoring_DataWriterStatistics_desc;
    case MonitoringTopic::ReaderStatistics: return &VaduzediMonitoring_DataReaderStatistics_desc;
  }
  return nullptr;
}

bool IsDescriptionTopic(MonitoringTopic topic) {
  return topic == MonitoringTopic::ParticipantDescription || topic == MonitoringTopic::WriterDescription ||
         topic == MonitoringTopic::ReaderDescription;
}

// Exact, case-sensitive comparison against all six names; a null name is never a monitoring topic.
bool IsMonitoringTopicName(const char* name) {
  if (!name) return false;
  for (const char* n : kNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

bool IsBuiltinTopicName(const char* name) {
  if (!name) return false;
  return std::strcmp(name, "DCPSParticipant") == 0 || std::strcmp(name, "DCPSPublication") == 0 ||
         std::strcmp(name, "DCPSSubscription") == 0 || std::strcmp(name, "DCPSTopic") == 0;
}

// Only the endpoint descriptions carry texts of unbounded length, so only they can fail; a
// key-only sample (valid false) holds no texts and always passes.
bool MonitoringWireWithinBounds(MonitoringTopic topic, const void* wire, bool valid) {
  if (!valid) return true;  // key only
  switch (topic) {
    case MonitoringTopic::WriterDescription:
      return DescriptionWithinBounds(*static_cast<const VaduzediMonitoring_DataWriterDescription*>(wire));
    case MonitoringTopic::ReaderDescription:
      return DescriptionWithinBounds(*static_cast<const VaduzediMonitoring_DataReaderDescription*>(wire));
    default:
      return true;  // fixed size
  }
}

// When the overload below refuses the sample, the fresh record is destroyed with its unique_ptr
// and null is returned.
std::unique_ptr<MonitoringSample> MonitoringSampleFromWire(MonitoringTopic topic, const void* wire,
                                                           const dds_sample_info_t& info) {
  auto s = std::make_unique<MonitoringSample>();
  if (!MonitoringSampleFromWire(topic, wire, info, *s)) return nullptr;
  return s;
}

bool MonitoringSampleFromWire(MonitoringTopic topic, const void* wire, const dds_sample_info_t& info,
                              MonitoringSample& into) {
  // Checked before anything is written, so a refused sample leaves a reused record exactly as it
  // was.
  if (!MonitoringWireWithinBounds(topic, wire, info.valid_data)) return false;
  MonitoringSample* const s = &into;
  s->topic = topic;
  // A reused record keeps its texts' capacity, not their contents.
  s->type_name.clear();
  s->topic_name.clear();
  s->meta_string.clear();
  s->has_meta_string = false;
  // Zeroing the whole union also clears the text pointers and every field a key-only sample leaves
  // unset, so a reused record keeps nothing from its previous topic.
  std::memset(&s->record, 0, sizeof s->record);
  std::memset(&s->info, 0, sizeof s->info);
  s->info.sample_state = 2;  // not read
  s->info.view_state = 1;    // new
  // Alive becomes 1, disposed becomes 2, and any other state, such as no writers, becomes 4.
  s->info.instance_state = info.instance_state == DDS_IST_ALIVE ? 1 : (info.instance_state == DDS_IST_NOT_ALIVE_DISPOSED ? 2 : 4);
  s->info.valid_data = info.valid_data;
  s->info.source_timestamp = DurationFromCyclone(info.source_timestamp);
  s->info.instance_handle = info.instance_handle;
  s->info.publication_handle = info.publication_handle;

  // All six wire types start with their key, the GUID; invalid samples carry
  // only that key.
  const auto* key = static_cast<const VaduzediMonitoring_Guid*>(wire);
  // For the two participant topics only the prefix is kept: entity_key's entity id is forced to 0
  // below, whatever the wire carried.
  const dds_Guid_t guid = GuidFromWire(*key);
  s->entity_key = guid;
  const bool full = info.valid_data;

  switch (topic) {
    case MonitoringTopic::ParticipantDescription: {
      auto& r = s->record.participant;
      s->entity_key.entity_id = 0;
      std::memcpy(r.guid_prefix, guid.prefix, 12);
      // A key-only sample stops here with the prefix set and every other field zero from the
      // memset above.
      if (!full) break;
      const auto* w = static_cast<const VaduzediMonitoring_ParticipantDescription*>(wire);
      r.domain_id = w->domain_id;
      r.process_id = w->process_id;
      UserDataFromWire(w->user_data, r.user_data);
      r.entity_factory.autoenable_created_entities = w->autoenable_created_entities;
      break;
    }
    case MonitoringTopic::WriterDescription: {
      auto& r = s->record.writer;
      r.guid = guid;
      if (full) {
        const auto* w = static_cast<const VaduzediMonitoring_DataWriterDescription*>(wire);
        r.participant_guid = GuidFromWire(w->participant_guid);
        r.domain_id = w->domain_id;
        s->type_name = Text(w->type_name);
        s->topic_name = Text(w->topic_name);
        // Read from the wire pointer before Text turns null into an empty string, so an absent
        // meta string stays distinguishable from an empty one.
        s->has_meta_string = w->meta_string != nullptr;
        s->meta_string = Text(w->meta_string);
        WriterQosFromWire(w->qos, r.qos);
      }
      // Runs for key-only samples too, binding empty type and topic names and a null meta string
      // instead of leaving the names' pointers null.
      s->BindTexts();
      break;
    }
    case MonitoringTopic::ReaderDescription: {
      auto& r = s->record.reader;
      r.guid = guid;
      if (full) {
        const auto* w = static_cast<const VaduzediMonitoring_DataReaderDescription*>(wire);
        r.participant_guid = GuidFromWire(w->participant_guid);
        r.domain_id = w->domain_id;
        s->type_name = Text(w->type_name);
        s->topic_name = Text(w->topic_name);
        s->has_meta_string = w->meta_string != nullptr;
        s->meta_string = Text(w->meta_string);
        ReaderQosFromWire(w->qos, r.qos);
      }
      s->BindTexts();
      break;
    }
    case MonitoringTopic::ParticipantStatistics: {
      auto& r = s->record.participant_stats;
      s->entity_key.entity_id = 0;
      std::memcpy(r.guid_prefix, guid.prefix, 12);
      if (!full) break;
      const auto* w = static_cast<const VaduzediMonitoring_ParticipantStatistics*>(wire);
      r.duration = D(w->duration);
      r.user_cpu_time = D(w->user_cpu_time);
      r.user_cpu_time_change = D(w->user_cpu_time_change);
      r.kernel_cpu_time = D(w->kernel_cpu_time);
      r.kernel_cpu_time_change = D(w->kernel_cpu_time_change);
      r.physical_memory_bytes = w->physical_memory_bytes;
      r.total_memory_bytes = w->total_memory_bytes;
      r.sent_samples = P(w->sent_samples);
      r.recv_samples = P(w->recv_samples);
      r.sent_unicast = P(w->sent_unicast);
      r.sent_multicast = P(w->sent_multicast);
      r.sent_shmem = P(w->sent_shmem);
      r.recv_unicast = P(w->recv_unicast);
      r.recv_multicast = P(w->recv_multicast);
      r.recv_shmem = P(w->recv_shmem);
      break;
    }
    case MonitoringTopic::WriterStatistics: {
      auto& r = s->record.writer_stats;
      r.guid = guid;
      if (!full) break;
      const auto* w = static_cast<const VaduzediMonitoring_DataWriterStatistics*>(wire);
      r.duration = D(w->duration);
      r.sent_samples = P(w->sent_samples);
      r.liveliness_lost = C(w->liveliness_lost);
      r.offered_deadline_missed = C(w->offered_deadline_missed);
      r.offered_incompatible_qos = L(w->offered_incompatible_qos);
      r.publication_matched = T(w->publication_matched);
      r.sent_unicast = P(w->sent_unicast);
      r.sent_multicast = P(w->sent_multicast);
      r.sent_shmem = P(w->sent_shmem);
      break;
    }
    case MonitoringTopic::ReaderStatistics: {
      auto& r = s->record.reader_stats;
      r.guid = guid;
      if (!full) break;
      const auto* w = static_cast<const VaduzediMonitoring_DataReaderStatistics*>(wire);
      r.duration = D(w->duration);
      r.recv_samples = P(w->recv_samples);
      r.sample_rejected = L(w->sample_rejected);
      r.liveliness_changed = T(w->liveliness_changed);
      r.requested_deadline_missed = C(w->requested_deadline_missed);
      r.requested_incompatible_qos = L(w->requested_incompatible_qos);
      r.sample_lost = L(w->sample_lost);
      r.subscription_matched = T(w->subscription_matched);
      r.sent_unicast = P(w->sent_unicast);
      r.sent_shmem = P(w->sent_shmem);
      break;
    }
  }
  return true;
}

}  // namespace vaduzedi
