/*
 * Decodes CDR-serialised monitoring samples (participant, writer and reader descriptions and
 * statistics) into MonitoringWire. Decode and DecodeKey check the encapsulation header, then run a
 * decoder over the body whose cursor m_pos only moves forward. Each typed reader swaps bytes when
 * the sample's byte order differs from the host's, and the composite readers chain them in wire
 * order. XCDR1 and XCDR2 differ here only in how eight-byte values are aligned and in the form of
 * the optional meta_string member. Texts and octet sequences are not copied; they point into the
 * input bytes.
 */
#include "MonitoringDecoder.h"

#include <cstring>

namespace vaduzedi {

namespace {

// Sequential member id of meta_string in both endpoint descriptions.
constexpr uint32_t kMetaStringMemberId = 5;
// Bound of the octet sequences (user data).
constexpr uint32_t kUserDataBound = 256;
// Parameter ids of an XCDR1 optional member's header.
constexpr uint16_t kPidMask = 0x3fff;
constexpr uint16_t kPidExtended = 0x3f01;

// Shared target for zero-length texts, so that such members still get a non-null, empty string.
char g_emptyText[1] = {0};

// Decided at compile time from the compiler's predefined byte-order macros.
constexpr bool HostIsBigEndian() { return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; }

}  // namespace

constexpr uint16_t MonitoringDecoder::kCdrBe;
constexpr uint16_t MonitoringDecoder::kCdrLe;
constexpr uint16_t MonitoringDecoder::kCdr2Be;
constexpr uint16_t MonitoringDecoder::kCdr2Le;
constexpr size_t MonitoringDecoder::kKeySize;

MonitoringDecoder::MonitoringDecoder(const uint8_t* body, size_t size, bool swap, bool xcdr2)
    : m_body(body), m_size(size), m_swap(swap), m_xcdr2(xcdr2) {}

// Reads the 4-byte encapsulation header: the first two bytes, taken big-endian, name the encoding,
// and the last two are not examined. swap is set when the data's byte order differs from the
// host's; e.g. kCdrLe on a little-endian host gives no swap.
bool MonitoringDecoder::Header(const void* bytes, size_t size, bool& swap, bool& xcdr2) {
  if (bytes == nullptr || size < 4) return false;
  const auto* b = static_cast<const uint8_t*>(bytes);
  const uint16_t id = static_cast<uint16_t>((b[0] << 8) | b[1]);
  bool big;
  switch (id) {
    case kCdrBe: big = true, xcdr2 = false; break;
    case kCdrLe: big = false, xcdr2 = false; break;
    case kCdr2Be: big = true, xcdr2 = true; break;
    case kCdr2Le: big = false, xcdr2 = true; break;
    default: return false;
  }
  swap = big != HostIsBigEndian();
  return true;
}

// Pads relative to the start of the body, just after the header; e.g. at offset 5 a 4-byte value
// skips 3 bytes, and at offset 12 an 8-byte value skips 4 in XCDR1 and none in XCDR2. m_pos never
// passes m_size, so the subtraction cannot wrap.
bool MonitoringDecoder::Align(size_t n) {
  // XCDR2 aligns eight-byte values to four.
  if (m_xcdr2 && n > 4) n = 4;
  const size_t pad = (n - (m_pos % n)) % n;
  if (pad > m_size - m_pos) return false;
  m_pos += pad;
  return true;
}

// Every read goes through here: it refuses to run past the body, and otherwise copies n bytes and
// advances.
bool MonitoringDecoder::Raw(void* out, size_t n) {
  if (n > m_size - m_pos) return false;
  std::memcpy(out, m_body + m_pos, n);
  m_pos += n;
  return true;
}

bool MonitoringDecoder::U8(uint8_t& v) { return Raw(&v, 1); }

bool MonitoringDecoder::U16(uint16_t& v) {
  if (!Align(2) || !Raw(&v, 2)) return false;
  if (m_swap) v = __builtin_bswap16(v);
  return true;
}

bool MonitoringDecoder::U32(uint32_t& v) {
  if (!Align(4) || !Raw(&v, 4)) return false;
  if (m_swap) v = __builtin_bswap32(v);
  return true;
}

bool MonitoringDecoder::U64(uint64_t& v) {
  if (!Align(8) || !Raw(&v, 8)) return false;
  if (m_swap) v = __builtin_bswap64(v);
  return true;
}

// Reads through U32 and copies the bits, so no signed conversion is involved.
bool MonitoringDecoder::I32(int32_t& v) {
  uint32_t u;
  if (!U32(u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

bool MonitoringDecoder::Bool(bool& v) {
  uint8_t b;
  // Only 0 and 1 are valid booleans; any other byte fails the sample.
  if (!U8(b) || b > 1) return false;
  v = b == 1;
  return true;
}

// The length counts the terminator. The text is not copied: s points into the sample buffer and
// lives only as long as the bytes passed to Decode.
bool MonitoringDecoder::Text(char*& s) {
  uint32_t n;
  if (!U32(n) || n > m_size - m_pos) return false;
  if (n == 0) {  // some writers send an empty text without its terminator
    s = g_emptyText;
    return true;
  }
  const uint8_t* p = m_body + m_pos;
  // Terminated exactly at its end, with no terminator inside.
  if (p[n - 1] != 0 || std::memchr(p, 0, n - 1) != nullptr) return false;
  s = const_cast<char*>(reinterpret_cast<const char*>(p));
  m_pos += n;
  return true;
}

// Like Text, the sequence borrows the sample buffer: _release false marks it as not owned, an
// empty sequence gets a null buffer, and lengths above bound are refused.
bool MonitoringDecoder::Octets(dds_sequence_octet& seq, uint32_t bound) {
  uint32_t n;
  if (!U32(n) || n > bound || n > m_size - m_pos) return false;
  seq._maximum = n;
  seq._length = n;
  seq._buffer = n ? const_cast<uint8_t*>(m_body + m_pos) : nullptr;
  seq._release = false;
  m_pos += n;
  return true;
}

// s is left null when the member is absent.
bool MonitoringDecoder::OptionalText(char*& s, uint32_t member_id) {
  s = nullptr;
  if (m_xcdr2) {
    // XCDR2: a presence flag, then the member when present.
    bool present;
    if (!Bool(present)) return false;
    return !present || Text(s);
  }
  // XCDR1: a parameter header (id and length; length 0 when absent), the
  // long form when the id is the extended one.
  uint16_t pid, len;
  if (!U16(pid) || !U16(len)) return false;
  // Masking drops the high flag bits of the parameter id before it is compared.
  uint32_t id = pid & kPidMask;
  uint32_t length = len;
  // In the extended header the short length must be 8, and a 32-bit id and a 32-bit length follow
  // that replace the short ones.
  if (id == kPidExtended) {
    if (len != 8 || !U32(id) || !U32(length)) return false;
  }
  // The header must name the expected member; any other id fails the sample.
  if (id != member_id) return false;
  if (length == 0) return true;
  const size_t start = m_pos;
  if (length > m_size - m_pos || !Text(s)) return false;
  // The member fills its stated length, up to padding to four.
  const size_t used = m_pos - start;
  // E.g. a stated length of 12 holding a 4-byte count and a 6-byte text uses 10 bytes, leaving 2
  // bytes of padding that are skipped; more than 3 bytes left over fails.
  if (used > length || length - used > 3) return false;
  m_pos = start + length;
  return true;
}

// E.g. a 32-byte body read up to offset 30 passes, while a 31-byte body read up to 30 fails.
bool MonitoringDecoder::Whole() const {
  // Only the padding to a multiple of four may follow the sample.
  const size_t rest = m_size - m_pos;
  return rest == 0 || (rest < 4 && m_size % 4 == 0);
}

// The 12-byte prefix is copied as it stands, without swapping; only the entity id follows the
// sample's byte order.
bool MonitoringDecoder::Guid(VaduzediMonitoring_Guid& g) { return Raw(g.prefix, 12) && U32(g.entity_id); }

bool MonitoringDecoder::Duration(VaduzediMonitoring_Duration& d) { return I32(d.sec) && U32(d.nanosec); }

bool MonitoringDecoder::Packets(VaduzediMonitoring_PacketStatistics& p) {
  return U64(p.count) && U64(p.count_change) && U64(p.bytes) && U64(p.bytes_change);
}

bool MonitoringDecoder::KindDuration(VaduzediMonitoring_KindAndDuration& k) { return I32(k.kind) && Duration(k.duration); }

bool MonitoringDecoder::KindDepth(VaduzediMonitoring_KindAndDepth& k) { return I32(k.kind) && I32(k.depth); }

bool MonitoringDecoder::Limits(VaduzediMonitoring_ResourceLimits& l) {
  return I32(l.max_samples) && I32(l.max_instances) && I32(l.max_samples_per_instance);
}

bool MonitoringDecoder::CountChange(VaduzediMonitoring_CountAndChange& c) { return I32(c.count) && I32(c.change); }

bool MonitoringDecoder::CountLast(VaduzediMonitoring_CountChangeAndLast& c) {
  return I32(c.total_count) && I32(c.total_count_change) && I32(c.last);
}

bool MonitoringDecoder::TwoCounts(VaduzediMonitoring_TwoCountsAndChanges& c) {
  return I32(c.count1) && I32(c.count1_change) && I32(c.count2) && I32(c.count2_change);
}

// The && chain is the wire order, and it stops at the first read that fails.
bool MonitoringDecoder::WriterQos(VaduzediMonitoring_WriterQos& q) {
  auto& ds = q.durability_service;
  return I32(q.durability) && Duration(ds.service_cleanup_delay) && I32(ds.history_kind) && I32(ds.history_depth) &&
         I32(ds.max_samples) && I32(ds.max_instances) && I32(ds.max_samples_per_instance) && Duration(q.deadline) &&
         Duration(q.latency_budget) && KindDuration(q.liveliness) && KindDuration(q.reliability) &&
         I32(q.destination_order) && KindDepth(q.history) && Limits(q.resource_limits) &&
         I32(q.transport_priority) && Duration(q.lifespan) && Octets(q.user_data, kUserDataBound) &&
         I32(q.ownership) && I32(q.ownership_strength) && Bool(q.autodispose_unregistered_instances);
}

bool MonitoringDecoder::ReaderQos(VaduzediMonitoring_ReaderQos& q) {
  return I32(q.durability) && Duration(q.deadline) && Duration(q.latency_budget) && KindDuration(q.liveliness) &&
         KindDuration(q.reliability) && I32(q.destination_order) && KindDepth(q.history) &&
         Limits(q.resource_limits) && Octets(q.user_data, kUserDataBound) && I32(q.ownership) &&
         Duration(q.time_based_filter) && Duration(q.autopurge_nowriter_samples_delay) &&
         Duration(q.autopurge_disposed_samples_delay);
}

bool MonitoringDecoder::Participant(VaduzediMonitoring_ParticipantDescription& w) {
  return Guid(w.guid) && I32(w.domain_id) && U32(w.process_id) && Octets(w.user_data, kUserDataBound) &&
         Bool(w.autoenable_created_entities) && Text(w.host_name) && Text(w.process_name);
}

bool MonitoringDecoder::Writer(VaduzediMonitoring_DataWriterDescription& w) {
  return Guid(w.guid) && Guid(w.participant_guid) && I32(w.domain_id) && Text(w.type_name) && Text(w.topic_name) &&
         OptionalText(w.meta_string, kMetaStringMemberId) && WriterQos(w.qos);
}

bool MonitoringDecoder::Reader(VaduzediMonitoring_DataReaderDescription& w) {
  return Guid(w.guid) && Guid(w.participant_guid) && I32(w.domain_id) && Text(w.type_name) && Text(w.topic_name) &&
         OptionalText(w.meta_string, kMetaStringMemberId) && ReaderQos(w.qos);
}

bool MonitoringDecoder::ParticipantStats(VaduzediMonitoring_ParticipantStatistics& w) {
  return Guid(w.guid) && Duration(w.duration) && Duration(w.user_cpu_time) && Duration(w.user_cpu_time_change) &&
         Duration(w.kernel_cpu_time) && Duration(w.kernel_cpu_time_change) && U64(w.physical_memory_bytes) &&
         U64(w.total_memory_bytes) && Packets(w.sent_samples) && Packets(w.recv_samples) &&
         Packets(w.sent_unicast) && Packets(w.sent_multicast) && Packets(w.sent_shmem) &&
         Packets(w.recv_unicast) && Packets(w.recv_multicast) && Packets(w.recv_shmem);
}

bool MonitoringDecoder::WriterStats(VaduzediMonitoring_DataWriterStatistics& w) {
  return Guid(w.guid) && Duration(w.duration) && Packets(w.sent_samples) && CountChange(w.liveliness_lost) &&
         CountChange(w.offered_deadline_missed) && CountLast(w.offered_incompatible_qos) &&
         TwoCounts(w.publication_matched) && Packets(w.sent_unicast) && Packets(w.sent_multicast) &&
         Packets(w.sent_shmem);
}

bool MonitoringDecoder::ReaderStats(VaduzediMonitoring_DataReaderStatistics& w) {
  return Guid(w.guid) && Duration(w.duration) && Packets(w.recv_samples) && CountLast(w.sample_rejected) &&
         TwoCounts(w.liveliness_changed) && CountChange(w.requested_deadline_missed) &&
         CountLast(w.requested_incompatible_qos) && CountLast(w.sample_lost) && TwoCounts(w.subscription_matched) &&
         Packets(w.sent_unicast) && Packets(w.sent_shmem);
}

// Zeroes out first, so that members left unread and absent optional texts are zero or null; the
// whole body must then be used up to its padding. Every text and octet member of out points into
// bytes.
bool MonitoringDecoder::Decode(MonitoringTopic topic, const void* bytes, size_t size, MonitoringWire& out) {
  bool swap, xcdr2;
  if (!Header(bytes, size, swap, xcdr2)) return false;
  MonitoringDecoder d(static_cast<const uint8_t*>(bytes) + 4, size - 4, swap, xcdr2);
  std::memset(&out, 0, sizeof out);
  bool ok = false;
  switch (topic) {
    case MonitoringTopic::ParticipantDescription: ok = d.Participant(out.participant); break;
    case MonitoringTopic::WriterDescription: ok = d.Writer(out.writer); break;
    case MonitoringTopic::ReaderDescription: ok = d.Reader(out.reader); break;
    case MonitoringTopic::ParticipantStatistics: ok = d.ParticipantStats(out.participant_stats); break;
    case MonitoringTopic::WriterStatistics: ok = d.WriterStats(out.writer_stats); break;
    case MonitoringTopic::ReaderStatistics: ok = d.ReaderStats(out.reader_stats); break;
  }
  return ok && d.Whole();
}

bool MonitoringDecoder::DecodeKey(MonitoringTopic topic, const void* bytes, size_t size,
                                  VaduzediMonitoring_Guid& key) {
  bool swap, xcdr2;
  if (!Header(bytes, size, swap, xcdr2)) return false;
  MonitoringDecoder d(static_cast<const uint8_t*>(bytes) + 4, size - 4, swap, xcdr2);
  // First tries the sample as a bare GUID that fills the whole body; if the body holds more, it
  // decodes the full sample for the topic and takes key from the result.
  if (d.Guid(key) && d.Whole()) return true;
  MonitoringWire whole;
  if (!Decode(topic, bytes, size, whole)) return false;
  key = whole.key;
  return true;
}

}  // namespace vaduzedi
