// The receive path of the monitoring topics: bytes as they arrive go into
// the layer's sertype (as Cyclone hands them over) and MonitoringDecoder.
// Every input lives in a heap block of exactly its size, so that a read past
// it fails the AddressSanitizer build.
#include <dds/dds.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MonitoringDecoder.h"
#include "MonitoringSamples.h"
#include "MonitoringTopics.h"
#include "MonitoringWireReader.h"
#include "RefusedRecords.h"

using vaduzedi::MonitoringDecoder;
using vaduzedi::MonitoringTopic;
using vaduzedi::MonitoringWire;
using vaduzedi::MonitoringWireReader;
using vaduzedi_test::EncodedSample;
using vaduzedi_test::MonitoringSamples;

namespace {

// An exact-size copy of some bytes.
struct Exact {
  std::unique_ptr<uint8_t[]> data;
  size_t size;
  // A zero-length input still gets a one-byte block, so data is never null while size stays 0.
  Exact(const uint8_t* bytes, size_t n) : data(new uint8_t[n ? n : 1]), size(n) { std::memcpy(data.get(), bytes, n); }
  explicit Exact(const std::vector<uint8_t>& v) : Exact(v.data(), v.size()) {}
};

// The layer's sertypes, one per topic, for the whole test program.
ddsi_sertype* Sertype(MonitoringTopic topic) {
  static ddsi_sertype* types[vaduzedi::kMonitoringTopicCount] = {};
  // Indexed by the topic's enum value; each sertype is made on first use and kept.
  auto& t = types[static_cast<int>(topic)];
  if (t == nullptr) t = MonitoringWireReader::NewSertype(topic);
  return t;
}

// What the receive path makes of bytes: refused (false), or the decoded
// sample, whose texts and sequences must lie inside the bytes.
bool Receive(MonitoringTopic topic, const Exact& in, std::vector<uint8_t>* canonical = nullptr) {
  // The layer's malformed counter is read before and after, so each refusal must be counted
  // exactly once.
  const auto before = vaduzedi::RefusedRecords().malformed;
  ddsrt_iovec_t iov;
  iov.iov_base = in.data.get();
  iov.iov_len = static_cast<ddsrt_iov_len_t>(in.size);
  // The whole input goes in as a single iovec of sample data.
  ddsi_serdata* d = ddsi_serdata_from_ser_iov(Sertype(topic), SDK_DATA, 1, &iov, in.size);
  MonitoringWire direct;
  // Decoding the same bytes directly must agree with the sertype: both refuse or both accept.
  const bool decodes = MonitoringDecoder::Decode(topic, in.data.get(), in.size, direct);
  if (d == nullptr) {
    EXPECT_FALSE(decodes);
    // Both calls together raise the count by exactly one.
    EXPECT_EQ(vaduzedi::RefusedRecords().malformed, before + 1);
    return false;
  }
  EXPECT_TRUE(decodes);
  EXPECT_EQ(vaduzedi::RefusedRecords().malformed, before);
  const void* bytes = nullptr;
  uint32_t size = 0;
  // The bytes the serdata kept are decoded again, and the pointer checks below measure against
  // them, so decoded texts and sequences must point into the serdata's own buffer.
  EXPECT_TRUE(MonitoringWireReader::SampleBytes(d, &bytes, &size));
  MonitoringWire wire;
  EXPECT_TRUE(MonitoringDecoder::Decode(topic, bytes, size, wire));
  const auto* lo = static_cast<const char*>(bytes);
  const auto* hi = lo + size;
  auto inside = [&](const void* p, size_t n) {
    const auto* c = static_cast<const char*>(p);
    // A null or empty range needs no backing bytes; otherwise the whole range from c to c + n must
    // lie within lo to hi.
    return p == nullptr || n == 0 || (c >= lo && c + n <= hi);
  };
  auto text = [&](const char* s) {
    if (s == nullptr || *s == 0) return true;  // absent, or the static empty text
    // The terminator must lie inside the bytes as well.
    return inside(s, std::strlen(s) + 1);
  };
  switch (topic) {
    case MonitoringTopic::ParticipantDescription:
      EXPECT_TRUE(text(wire.participant.host_name) && text(wire.participant.process_name));
      EXPECT_LE(wire.participant.user_data._length, 256u);
      EXPECT_TRUE(inside(wire.participant.user_data._buffer, wire.participant.user_data._length));
      break;
    case MonitoringTopic::WriterDescription:
      EXPECT_TRUE(text(wire.writer.type_name) && text(wire.writer.topic_name) && text(wire.writer.meta_string));
      EXPECT_LE(wire.writer.qos.user_data._length, 256u);
      EXPECT_TRUE(inside(wire.writer.qos.user_data._buffer, wire.writer.qos.user_data._length));
      break;
    case MonitoringTopic::ReaderDescription:
      EXPECT_TRUE(text(wire.reader.type_name) && text(wire.reader.topic_name) && text(wire.reader.meta_string));
      EXPECT_LE(wire.reader.qos.user_data._length, 256u);
      EXPECT_TRUE(inside(wire.reader.qos.user_data._buffer, wire.reader.qos.user_data._length));
      break;
    default:
      break;
  }
  VaduzediMonitoring_Guid key;
  EXPECT_TRUE(MonitoringWireReader::SampleKey(d, key));
  // The key kept by the serdata must match the decoded key byte for byte.
  EXPECT_EQ(0, std::memcmp(&key, &wire.key, sizeof key));
  if (canonical) *canonical = MonitoringSamples::Canonical(topic, &wire);
  ddsi_serdata_unref(d);
  return true;
}

uint32_t Read32(const std::vector<uint8_t>& b, size_t at, bool big) {
  uint32_t v = 0;
  // Assembles a word in either byte order; e.g. bytes 00 00 01 02 read big-endian give 0x102, and
  // little-endian give 0x02010000.
  for (int i = 0; i < 4; i++) v |= uint32_t{b[at + i]} << (big ? 24 - 8 * i : 8 * i);
  return v;
}

void Write32(std::vector<uint8_t>& b, size_t at, bool big, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

class MonitoringReceive : public ::testing::TestWithParam<EncodedSample> {};

}  // namespace

TEST_P(MonitoringReceive, TheWholeSampleDecodesToWhatWasSent) {
  const EncodedSample& s = GetParam();
  std::vector<uint8_t> got;
  ASSERT_TRUE(Receive(s.topic, Exact(s.bytes), &got));
  // The same sample written canonically by Cyclone from the decoded struct.
  const auto all = MonitoringSamples::All();
  for (const auto& other : all) {
    // The reference is the XCDR2 little-endian encoding with the same meta-string choice, minus
    // its 4-byte encapsulation header, because Canonical yields the body only.
    if (other.topic == s.topic && other.xcdr == 2 && !other.big_endian && other.with_meta_string == s.with_meta_string) {
      const std::vector<uint8_t> body(other.bytes.begin() + 4, other.bytes.end());
      EXPECT_EQ(got, body);
    }
  }
  // Padding to four after the body is accepted; a byte more is not.
  std::vector<uint8_t> padded = s.bytes;
  while (padded.size() % 4) padded.push_back(0);
  // Zero bytes up to the next multiple of four still decode.
  EXPECT_TRUE(Receive(s.topic, Exact(padded)));
  padded.resize(padded.size() + 4, 0);
  // Four more zero bytes past that are refused.
  EXPECT_FALSE(Receive(s.topic, Exact(padded)));
}

TEST_P(MonitoringReceive, EveryTruncationIsRefused) {
  // Includes every cut 4 bytes into a 64-bit member.
  const EncodedSample& s = GetParam();
  // n starts at 0, so an empty input and a bare header are tried too, up to one byte short.
  for (size_t n = 0; n < s.bytes.size(); n++) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Receive(s.topic, Exact(s.bytes.data(), n)));
  }
}

TEST_P(MonitoringReceive, LengthLiesAndUnterminatedTextsAreRefused) {
  const EncodedSample& s = GetParam();
  for (size_t at : s.text_length_offsets) {
    const uint32_t real = Read32(s.bytes, at, s.big_endian);
    // Each lie is tried alone in an otherwise intact sample: off by one or four, extreme 32-bit
    // values, and the whole input size.
    for (uint32_t lie : {real + 1, real - 1, real + 4, 0xffffffffu, 0x7fffffffu, 0x80000000u,
                         static_cast<uint32_t>(s.bytes.size())}) {
      SCOPED_TRACE(testing::Message() << "length at " << at << " = " << lie);
      std::vector<uint8_t> b = s.bytes;
      Write32(b, at, s.big_endian, lie);
      EXPECT_FALSE(Receive(s.topic, Exact(b)));
    }
  }
  for (size_t at : s.text_end_offsets) {
    std::vector<uint8_t> b = s.bytes;
    // The text's length word stays intact, but its last byte is no longer zero.
    b[at] = 'x';
    EXPECT_FALSE(Receive(s.topic, Exact(b))) << "text without its terminator at " << at;
  }
  // A lie in any aligned word: refused, or decoded within the bytes.
  for (size_t at = 4; at + 4 <= s.bytes.size(); at += 4) {
    for (uint32_t lie : {0xffffffffu, 0x00000101u, 0x7ffffff0u}) {
      std::vector<uint8_t> b = s.bytes;
      Write32(b, at, s.big_endian, lie);
      Receive(s.topic, Exact(b));
    }
  }
}

TEST_P(MonitoringReceive, OnlyTheEncapsulationsOfTheTypesAreAccepted) {
  const EncodedSample& s = GetParam();
  // Tries every value of the two identifier bytes and keeps the option bytes.
  for (uint32_t id = 0; id <= 0xffff; id++) {
    std::vector<uint8_t> b = s.bytes;
    b[0] = static_cast<uint8_t>(id >> 8);
    b[1] = static_cast<uint8_t>(id);
    const bool known = id == 0x0000 || id == 0x0001 || id == 0x0006 || id == 0x0007;
    if (!known) {
      EXPECT_FALSE(Receive(s.topic, Exact(b))) << "encapsulation " << id;
    } else if (id == (uint32_t{s.bytes[0]} << 8 | s.bytes[1])) {
      EXPECT_TRUE(Receive(s.topic, Exact(b)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, MonitoringReceive, ::testing::ValuesIn(MonitoringSamples::All()),
                         [](const ::testing::TestParamInfo<EncodedSample>& info) { return info.param.name; });

TEST(MonitoringReceiveKeys, KeysComeFromSerialisedKeysAndKeyHashes) {
  const MonitoringTopic topic = MonitoringTopic::WriterStatistics;
  for (const uint8_t id : {0x00, 0x01, 0x06, 0x07}) {
    // An identifier with the low bit clear is big-endian, as in All.
    const bool big = (id & 1) == 0;
    // Four header bytes, a 12-byte prefix 1..12, then a 4-byte entity id that is filled in next.
    std::vector<uint8_t> b = {0x00, id, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0};
    // Written in the identifier's byte order, so the key must read back as 0x102 either way.
    Write32(b, 16, big, 0x00000102u);
    ddsrt_iovec_t iov;
    Exact in(b);
    iov.iov_base = in.data.get();
    iov.iov_len = static_cast<ddsrt_iov_len_t>(in.size);
    // Passed as a serialised key, not as a sample.
    ddsi_serdata* d = ddsi_serdata_from_ser_iov(Sertype(topic), SDK_KEY, 1, &iov, in.size);
    ASSERT_NE(d, nullptr);
    VaduzediMonitoring_Guid key;
    ASSERT_TRUE(MonitoringWireReader::SampleKey(d, key));
    EXPECT_EQ(key.prefix[11], 12);
    EXPECT_EQ(key.entity_id, 0x102u);
    // The key hash is the key, big-endian; read back it names the same key.
    ddsi_keyhash kh;
    ddsi_serdata_get_keyhash(d, &kh, false);
    // Big-endian puts the entity id's low byte last, so 0x102 ends in 01 02.
    EXPECT_EQ(kh.value[15], 0x02);
    EXPECT_EQ(kh.value[14], 0x01);
    ddsi_serdata* fromHash = ddsi_serdata_from_keyhash(Sertype(topic), &kh);
    ASSERT_NE(fromHash, nullptr);
    EXPECT_TRUE(ddsi_serdata_eqkey(d, fromHash));
    // Both serdata must also carry the same hash.
    EXPECT_EQ(d->hash, fromHash->hash);
    ddsi_serdata_unref(fromHash);
    // A key cut short is refused.
    ddsi_serdata* cut = ddsi_serdata_from_ser_iov(Sertype(topic), SDK_KEY, 1, &iov, in.size - 1);
    EXPECT_EQ(cut, nullptr);
    ddsi_serdata_unref(d);
  }
}
