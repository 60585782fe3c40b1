// MonitoringWireReader: how the layer reads the six monitoring topics.
// Their readers use a sertype of the layer's own: Cyclone hands it the
// received bytes as they came, and MonitoringDecoder checks and decodes
// them; Cyclone's CDR validator and deserialiser never see a received
// monitoring sample. A sample that does not decode whole is refused on
// arrival (counted as RefusedRecords' Malformed) and never reaches the
// reader's history; nor does one whose texts exceed the bounds of vaduzedi.h
// (counted as Oversized). Instances are keyed by the entity's GUID, as with the
// generated type, so that each entity keeps its own latest sample.
//
// The layer's writers keep the generated type; a reader of this sertype
// matches writers of the same type name, in XCDR1 or XCDR2.
#pragma once

#include <dds/dds.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MonitoringDecoder.h"
#include "MonitoringSample.h"

struct ddsi_sertype;

namespace vaduzedi {

class MonitoringWireReader {
 public:
  // Samples taken per call of dds_takecdr.
  static constexpr uint32_t kBatch = 64;
  // Entities (instances) a reader keeps per topic: bounds what writers that
  // invent keys can make it hold; samples of further entities are rejected
  // by Cyclone until some go.
  static constexpr int32_t kMaxInstances = 1 << 17;

  // A topic of the participant for `topic`'s name and type name, on the
  // layer's sertype (a negative return code on failure). When the
  // participant already has the topic on the generated type (typed_topic),
  // the new one takes its QoS: Cyclone requires one QoS per topic name.
  static dds_entity_t CreateTopic(dds_entity_t participant, MonitoringTopic topic, dds_entity_t typed_topic = 0);
  // A reader of such a topic with the topic's QoS (MonitoringTopicQos),
  // accepting both XCDR versions, at most kMaxInstances entities.
  static dds_entity_t CreateReader(dds_entity_t subscriber, dds_entity_t wire_topic, MonitoringTopic topic);

  // Takes every sample of a reader made by CreateReader, at most kBatch at a
  // time, and calls fn(const MonitoringWire& wire, const dds_sample_info_t&)
  // for each: the whole decoded sample when info.valid_data, else only
  // wire.key. The wire's texts are valid during the call only.
  template <class Fn>
  static void TakeAll(dds_entity_t reader, MonitoringTopic topic, Fn fn);
  // The same for at most about `max` samples (whole batches: `max` rounded
  // up to a multiple of kBatch); returns how many it took.
  template <class Fn>
  static size_t TakeUpTo(dds_entity_t reader, MonitoringTopic topic, size_t max, Fn fn);

  // Exposed for tests and tools: the layer's sertype for `topic` (one
  // reference, owned by the caller until registered with a topic), and the
  // bytes a sample of it holds (false for a sample of another sertype, or
  // one without bytes: a key taken from a key hash).
  static struct ddsi_sertype* NewSertype(MonitoringTopic topic);
  static bool SampleBytes(const struct ddsi_serdata* sample, const void** data, uint32_t* size);
  // The key a sample of the sertype carries (false for another sertype).
  static bool SampleKey(const struct ddsi_serdata* sample, VaduzediMonitoring_Guid& key);

 private:
  // One batch: the number taken (0 when none, negative on error).
  static int32_t TakeBatch(dds_entity_t reader, struct ddsi_serdata** samples, dds_sample_info_t* infos);
  static void Release(struct ddsi_serdata** samples, int32_t n);
};

template <class Fn>
void MonitoringWireReader::TakeAll(dds_entity_t reader, MonitoringTopic topic, Fn fn) {
  (void)TakeUpTo(reader, topic, SIZE_MAX, fn);
}

template <class Fn>
size_t MonitoringWireReader::TakeUpTo(dds_entity_t reader, MonitoringTopic topic, size_t max, Fn fn) {
  size_t taken = 0;
  while (taken < max) {
    struct ddsi_serdata* samples[kBatch];
    dds_sample_info_t infos[kBatch];
    const int32_t n = TakeBatch(reader, samples, infos);
    if (n <= 0) return taken;
    taken += static_cast<size_t>(n);
    MonitoringWire wire;
    for (int32_t i = 0; i < n; i++) {
      const void* data = nullptr;
      uint32_t size = 0;
      bool ok;
      if (infos[i].valid_data) {
        // Checked on arrival; decoded again here from the same bytes.
        ok = SampleBytes(samples[i], &data, &size) && MonitoringDecoder::Decode(topic, data, size, wire);
      } else {
        std::memset(&wire, 0, sizeof wire);
        ok = SampleKey(samples[i], wire.key);
      }
      if (ok) fn(static_cast<const MonitoringWire&>(wire), static_cast<const dds_sample_info_t&>(infos[i]));
    }
    Release(samples, n);
    if (static_cast<uint32_t>(n) < kBatch) return taken;
  }
  return taken;
}

}  // namespace vaduzedi
