/*
 * Builds the encoded sample set that parameterises the monitoring receive tests. Fill gives each
 * topic's struct distinct, recognisable values. Body serialises that struct through the topic
 * descriptor's ops with Cyclone's CDR streams, in either byte order and XCDR version. All prepends
 * the 4-byte encapsulation header, turns the XCDR1 presence flag of the endpoint descriptions into
 * a parameter header, and records where each text's length word and terminator lie. Canonical
 * reuses Body as XCDR2 little-endian, the form the tests compare decoded samples against.
 */
#include "MonitoringSamples.h"

#include <dds/dds.h>
#include <dds/ddsi/ddsi_cdrstream.h>

#include <cstring>
#include <stdexcept>

#include "Monitoring.h"
#include "MonitoringTopics.h"

namespace vaduzedi_test {

using vaduzedi::MonitoringTopic;

namespace {

// Texts whose serialised lengths (terminator included) are multiples of
// four, so that an XCDR1 parameter header fits where XCDR2 puts the
// presence flag and its padding (see Encode).
char kTypeName[] = "Demo::T";        // 8
char kTopicName[] = "Topic01";       // 8
char kMeta[] = "meta-string-0001";   // 17
char kHost[] = "host-a";
char kProcess[] = "process-b";
uint8_t kUserData[5] = {1, 2, 3, 4, 5};

void FillGuid(VaduzediMonitoring_Guid& g, uint8_t seed, uint32_t entity) {
  // Prefix bytes run upward from seed; seed 0x10 gives 0x10 through 0x1b.
  for (int i = 0; i < 12; i++) g.prefix[i] = static_cast<uint8_t>(seed + i);
  g.entity_id = entity;
}

void FillDuration(VaduzediMonitoring_Duration& d, int32_t s) {
  d.sec = s;
  // sec 3 gives nanosec 3007, so the two fields never hold the same value.
  d.nanosec = static_cast<uint32_t>(s) * 1000u + 7u;
}

void FillPackets(VaduzediMonitoring_PacketStatistics& p, uint64_t base) {
  // The added constants make the two 32-bit halves of each count differ, so swapped halves or a
  // cut four bytes into the member show up.
  p.count = base + 0x0102030405060708ull;
  p.count_change = base + 2;
  p.bytes = base + 0x1112131415161718ull;
  p.bytes_change = base + 4;
}

// A sequence of length and maximum 5 over kUserData that does not own the bytes.
dds_sequence_octet UserData() { return dds_sequence_octet{5, 5, kUserData, false}; }

// Any struct of 32-bit members: distinct values.
template <class T>
void FillInts(T& t, int32_t base) {
  static_assert(sizeof(T) % 4 == 0, "32-bit members only");
  int32_t* p = reinterpret_cast<int32_t*>(&t);
  // Word i gets base + 3i - 5; base 6 gives 1, 4, 7 and so on.
  for (size_t i = 0; i < sizeof(T) / 4; i++) p[i] = base + static_cast<int32_t>(i) * 3 - 5;
}

// One block of storage for the six message structs; Fill zeroes it first, so members it leaves
// unset are zero and pointers are null.
struct Any {
  union {
    VaduzediMonitoring_ParticipantDescription participant;
    VaduzediMonitoring_DataWriterDescription writer;
    VaduzediMonitoring_DataReaderDescription reader;
    VaduzediMonitoring_ParticipantStatistics participant_stats;
    VaduzediMonitoring_DataWriterStatistics writer_stats;
    VaduzediMonitoring_DataReaderStatistics reader_stats;
  };
};

void Fill(MonitoringTopic topic, bool meta, Any& a) {
  std::memset(&a, 0, sizeof a);
  switch (topic) {
    case MonitoringTopic::ParticipantDescription: {
      auto& w = a.participant;
      FillGuid(w.guid, 0x10, 0x1c1);
      w.domain_id = 7;
      w.process_id = 4242;
      w.user_data = UserData();
      w.autoenable_created_entities = true;
      w.host_name = kHost;
      w.process_name = kProcess;
      break;
    }
    case MonitoringTopic::WriterDescription: {
      auto& w = a.writer;
      FillGuid(w.guid, 0x20, 0x102);
      FillGuid(w.participant_guid, 0x20, 0x1c1);
      w.domain_id = 7;
      w.type_name = kTypeName;
      w.topic_name = kTopicName;
      // A null meta_string makes the encoder mark the member as absent; All checks the flag byte
      // against this choice.
      w.meta_string = meta ? kMeta : nullptr;
      FillInts(w.qos.durability_service, 11);
      w.qos.durability = 2;
      FillDuration(w.qos.deadline, 3);
      FillDuration(w.qos.latency_budget, 4);
      FillInts(w.qos.liveliness, 5);
      FillInts(w.qos.reliability, 6);
      w.qos.destination_order = 1;
      FillInts(w.qos.history, 7);
      FillInts(w.qos.resource_limits, 8);
      w.qos.transport_priority = 9;
      FillDuration(w.qos.lifespan, 10);
      w.qos.user_data = UserData();
      w.qos.ownership = 1;
      w.qos.ownership_strength = 12;
      w.qos.autodispose_unregistered_instances = true;
      break;
    }
    case MonitoringTopic::ReaderDescription: {
      auto& w = a.reader;
      FillGuid(w.guid, 0x30, 0x107);
      FillGuid(w.participant_guid, 0x30, 0x1c1);
      w.domain_id = 7;
      w.type_name = kTypeName;
      w.topic_name = kTopicName;
      w.meta_string = meta ? kMeta : nullptr;
      w.qos.durability = 1;
      FillDuration(w.qos.deadline, 3);
      FillDuration(w.qos.latency_budget, 4);
      FillInts(w.qos.liveliness, 5);
      FillInts(w.qos.reliability, 6);
      w.qos.destination_order = 1;
      FillInts(w.qos.history, 7);
      FillInts(w.qos.resource_limits, 8);
      w.qos.user_data = UserData();
      w.qos.ownership = 1;
      FillDuration(w.qos.time_based_filter, 13);
      FillDuration(w.qos.autopurge_nowriter_samples_delay, 14);
      FillDuration(w.qos.autopurge_disposed_samples_delay, 15);
      break;
    }
    case MonitoringTopic::ParticipantStatistics: {
      auto& w = a.participant_stats;
      FillGuid(w.guid, 0x40, 0x1c1);
      FillDuration(w.duration, 1);
      FillDuration(w.user_cpu_time, 2);
      FillDuration(w.user_cpu_time_change, 3);
      FillDuration(w.kernel_cpu_time, 4);
      FillDuration(w.kernel_cpu_time_change, 5);
      w.physical_memory_bytes = 0x0a0b0c0d0e0f1011ull;
      w.total_memory_bytes = 0x2122232425262728ull;
      VaduzediMonitoring_PacketStatistics* p[] = {&w.sent_samples,   &w.recv_samples,   &w.sent_unicast,
                                                  &w.sent_multicast, &w.sent_shmem,     &w.recv_unicast,
                                                  &w.recv_multicast, &w.recv_shmem};
      uint64_t base = 100;
      // base grows by 100 before each call, so the eight counters use bases 200 through 900.
      for (auto* x : p) FillPackets(*x, base += 100);
      break;
    }
    case MonitoringTopic::WriterStatistics: {
      auto& w = a.writer_stats;
      FillGuid(w.guid, 0x50, 0x102);
      FillDuration(w.duration, 1);
      FillPackets(w.sent_samples, 10);
      FillInts(w.liveliness_lost, 20);
      FillInts(w.offered_deadline_missed, 30);
      FillInts(w.offered_incompatible_qos, 40);
      FillInts(w.publication_matched, 50);
      FillPackets(w.sent_unicast, 60);
      FillPackets(w.sent_multicast, 70);
      FillPackets(w.sent_shmem, 80);
      break;
    }
    case MonitoringTopic::ReaderStatistics: {
      auto& w = a.reader_stats;
      FillGuid(w.guid, 0x60, 0x107);
      FillDuration(w.duration, 1);
      FillPackets(w.recv_samples, 10);
      FillInts(w.sample_rejected, 20);
      FillInts(w.liveliness_changed, 30);
      FillInts(w.requested_deadline_missed, 40);
      FillInts(w.requested_incompatible_qos, 50);
      FillInts(w.sample_lost, 60);
      FillInts(w.subscription_matched, 70);
      FillPackets(w.sent_unicast, 80);
      FillPackets(w.sent_shmem, 90);
      break;
    }
  }
}

std::vector<uint8_t> Body(MonitoringTopic topic, const void* wire, int xcdr, bool big) {
  // The descriptor's ops drive the stream writer; the m_index bytes written are copied out before
  // the stream is released.
  const uint32_t* ops = vaduzedi::MonitoringTopicDescriptor(topic)->m_ops;
  std::vector<uint8_t> out;
  if (big) {
    dds_ostreamBE_t os;
    dds_ostreamBE_init(&os, 0, static_cast<uint32_t>(xcdr));
    dds_stream_writeBE(&os, static_cast<const char*>(wire), ops);
    out.assign(os.x.m_buffer, os.x.m_buffer + os.x.m_index);
    dds_ostreamBE_fini(&os);
  } else {
    dds_ostreamLE_t os;
    dds_ostreamLE_init(&os, 0, static_cast<uint32_t>(xcdr));
    dds_stream_writeLE(&os, static_cast<const char*>(wire), ops);
    out.assign(os.x.m_buffer, os.x.m_buffer + os.x.m_index);
    dds_ostreamLE_fini(&os);
  }
  return out;
}

void AddTextOffsets(EncodedSample& s, const char* text) {
  const size_t n = std::strlen(text) + 1;
  // The search starts at 8 so that the length word at i - 4 lies after the encapsulation header;
  // the first match is taken.
  for (size_t i = 8; i + n <= s.bytes.size(); i++) {
    if (std::memcmp(s.bytes.data() + i, text, n) == 0) {
      // Records the 4-byte length word just before the text and the offset of its terminator.
      s.text_length_offsets.push_back(i - 4);
      s.text_end_offsets.push_back(i + n - 1);
      return;
    }
  }
  // A text missing from its own sample means the encoding differs from what the offsets assume.
  throw std::logic_error("text not found in its sample");
}

}  // namespace

std::vector<uint8_t> MonitoringSamples::Canonical(MonitoringTopic topic, const void* wire) {
  // XCDR2, little-endian.
  return Body(topic, wire, 2, false);
}

std::vector<EncodedSample> MonitoringSamples::All() {
  std::vector<EncodedSample> all;
  for (int t = 0; t < vaduzedi::kMonitoringTopicCount; t++) {
    const auto topic = static_cast<MonitoringTopic>(t);
    const bool endpoint = topic == MonitoringTopic::WriterDescription || topic == MonitoringTopic::ReaderDescription;
    // Only the endpoint descriptions have an optional meta string and get two passes; each pass
    // then yields four encodings.
    for (int meta = 0; meta < (endpoint ? 2 : 1); meta++) {
      for (int xcdr = 1; xcdr <= 2; xcdr++) {
        for (int big = 0; big < 2; big++) {
          Any a;
          Fill(topic, meta == 1, a);
          EncodedSample s;
          s.topic = topic;
          s.xcdr = xcdr;
          s.big_endian = big == 1;
          s.with_meta_string = meta == 1;
          // Names such as the topic name plus _meta_xcdr1_be become the gtest parameter names.
          s.name = std::string(vaduzedi::MonitoringTopicName(topic)) + (endpoint ? (meta ? "_meta" : "_nometa") : "") +
                   (xcdr == 1 ? "_xcdr1" : "_xcdr2") + (big ? "_be" : "_le");
          // 0x00 for XCDR1 or 0x06 for XCDR2, plus 1 for little-endian; e.g. XCDR2 big-endian
          // gives 0x06.
          const uint8_t id = static_cast<uint8_t>((xcdr == 1 ? 0x00 : 0x06) | (big ? 0 : 1));
          // The identifier goes in the second byte; both option bytes are zero.
          s.bytes = {0x00, id, 0x00, 0x00};
          std::vector<uint8_t> body = Body(topic, &a, xcdr, big);
          if (endpoint && xcdr == 1) {
            // Cyclone writes a presence flag in either version; XCDR1 has a
            // parameter header there instead (member id 5, must-understand,
            // the member's length or 0 when absent). The flag sits at body
            // offset 60, 4-aligned, so header and flag-with-padding have the
            // same size and nothing after them moves.
            const size_t at = 60;
            // Guards the layout the rewrite depends on: the byte at offset 60 must equal meta, 1
            // when the string is present and 0 when it is absent.
            if (body.size() < at + 4 || body[at] != meta) throw std::logic_error("unexpected XCDR1 layout");
            const uint16_t pid = 0x4005;
            // With the meta string present, the length covers its 4-byte length word and its 17
            // text bytes, which gives 21.
            const uint16_t len = meta ? static_cast<uint16_t>(4 + sizeof kMeta) : 0;
            // pid and len are laid out in the sample's own byte order.
            const uint8_t header[4] = {static_cast<uint8_t>(big ? pid >> 8 : pid & 0xff),
                                       static_cast<uint8_t>(big ? pid & 0xff : pid >> 8),
                                       static_cast<uint8_t>(big ? len >> 8 : len & 0xff),
                                       static_cast<uint8_t>(big ? len & 0xff : len >> 8)};
            std::memcpy(body.data() + at, header, 4);
          }
          // The body follows the 4-byte header, so a body offset is its sample offset minus 4.
          s.bytes.insert(s.bytes.end(), body.begin(), body.end());
          // Only the description topics carry texts; statistics samples get no offsets, so the
          // length-lie and terminator loops do nothing for them.
          if (topic == MonitoringTopic::ParticipantDescription) {
            AddTextOffsets(s, kHost);
            AddTextOffsets(s, kProcess);
          } else if (endpoint) {
            AddTextOffsets(s, kTypeName);
            AddTextOffsets(s, kTopicName);
            if (meta) AddTextOffsets(s, kMeta);
          }
          all.push_back(std::move(s));
        }
      }
    }
  }
  return all;
}

}  // namespace vaduzedi_test
