// MonitoringDecoder: the layer's own decoder of received monitoring samples.
// It reads the serialised bytes of a sample of one of the six monitoring
// topics (4-byte encapsulation header, then the body) into the wire struct
// the generated type gives: plain CDR (XCDR1) or XCDR2, either byte order,
// final extensibility. Nothing is read outside [bytes, bytes + size); a
// sample that does not decode whole, ending exactly at its bytes (or their
// padding to four), is refused whole.
//
// The texts and octet sequences of the decoded struct point into the bytes
// decoded (or at a static empty text): they stay valid as long as the bytes
// do. Nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Monitoring.h"
#include "MonitoringSample.h"

namespace vaduzedi {

// A decoded sample; every wire type starts with the GUID of its entity.
union MonitoringWire {
  VaduzediMonitoring_Guid key;
  VaduzediMonitoring_ParticipantDescription participant;
  VaduzediMonitoring_DataWriterDescription writer;
  VaduzediMonitoring_DataReaderDescription reader;
  VaduzediMonitoring_ParticipantStatistics participant_stats;
  VaduzediMonitoring_DataWriterStatistics writer_stats;
  VaduzediMonitoring_DataReaderStatistics reader_stats;
};

class MonitoringDecoder {
 public:
  // Encapsulation identifiers (first two bytes, big-endian) the monitoring
  // types can arrive in: final types in XCDR1 or XCDR2.
  static constexpr uint16_t kCdrBe = 0x0000;
  static constexpr uint16_t kCdrLe = 0x0001;
  static constexpr uint16_t kCdr2Be = 0x0006;
  static constexpr uint16_t kCdr2Le = 0x0007;
  // Bytes of a serialised key (the GUID) after the header.
  static constexpr size_t kKeySize = 16;

  // A full sample of `topic`. False (and `out` unspecified) when the bytes
  // are not one whole sample.
  static bool Decode(MonitoringTopic topic, const void* bytes, size_t size, MonitoringWire& out);
  // The key of a key-only sample: the header and the GUID (a full sample is
  // accepted too). False when the bytes are neither.
  static bool DecodeKey(MonitoringTopic topic, const void* bytes, size_t size, VaduzediMonitoring_Guid& key);

 private:
  MonitoringDecoder(const uint8_t* body, size_t size, bool swap, bool xcdr2);

  bool Align(size_t n);
  bool Raw(void* out, size_t n);
  bool U8(uint8_t& v);
  bool U16(uint16_t& v);
  bool U32(uint32_t& v);
  bool U64(uint64_t& v);
  bool I32(int32_t& v);
  bool Bool(bool& v);
  bool Text(char*& s);
  bool Octets(dds_sequence_octet& seq, uint32_t bound);
  bool OptionalText(char*& s, uint32_t member_id);
  bool Whole() const;

  bool Guid(VaduzediMonitoring_Guid& g);
  bool Duration(VaduzediMonitoring_Duration& d);
  bool Packets(VaduzediMonitoring_PacketStatistics& p);
  bool KindDuration(VaduzediMonitoring_KindAndDuration& k);
  bool KindDepth(VaduzediMonitoring_KindAndDepth& k);
  bool Limits(VaduzediMonitoring_ResourceLimits& l);
  bool CountChange(VaduzediMonitoring_CountAndChange& c);
  bool CountLast(VaduzediMonitoring_CountChangeAndLast& c);
  bool TwoCounts(VaduzediMonitoring_TwoCountsAndChanges& c);
  bool WriterQos(VaduzediMonitoring_WriterQos& q);
  bool ReaderQos(VaduzediMonitoring_ReaderQos& q);

  bool Participant(VaduzediMonitoring_ParticipantDescription& w);
  bool Writer(VaduzediMonitoring_DataWriterDescription& w);
  bool Reader(VaduzediMonitoring_DataReaderDescription& w);
  bool ParticipantStats(VaduzediMonitoring_ParticipantStatistics& w);
  bool WriterStats(VaduzediMonitoring_DataWriterStatistics& w);
  bool ReaderStats(VaduzediMonitoring_DataReaderStatistics& w);

  // Reads the header; false for an encapsulation the types do not use.
  static bool Header(const void* bytes, size_t size, bool& swap, bool& xcdr2);

  const uint8_t* m_body;
  size_t m_size;
  size_t m_pos = 0;
  bool m_swap;
  bool m_xcdr2;
};

}  // namespace vaduzedi
