// The compact form in which the layer keeps the last discovery record of
// each remote endpoint: exact round trips, and refusal of broken forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PackedRecord.h"
#include "vaduzedi.h"

namespace {

using vaduzedi::PackBytes;
using vaduzedi::UnpackBytes;

TEST(PackedRecord, RoundTripsExactly) {
  auto zeros = [](size_t n) { return std::vector<uint8_t>(n, 0); };
  std::vector<std::vector<uint8_t>> cases = {
      {}, {1}, {0}, {1, 2, 3}, zeros(255), zeros(256), zeros(257), zeros(1432), {0, 0, 7, 0, 9, 0, 0, 0},
  };
  std::vector<uint8_t> ones(600, 0xFF);
  cases.push_back(ones);
  std::vector<uint8_t> mixed(2000);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = (i % 7 == 0 || i % 300 < 280) ? 0 : static_cast<uint8_t>(i);
  cases.push_back(mixed);
  for (const auto& c : cases) {
    const std::string packed = PackBytes(c.data(), c.size());
    std::vector<uint8_t> back(c.size(), 0xAA);
    ASSERT_TRUE(UnpackBytes(packed, back.data(), back.size())) << c.size();
    EXPECT_EQ(back, c) << c.size();
  }
  // A discovery record with short names and no payloads packs small.
  dds_PublicationBuiltinTopicData record{};
  record.key.value[0] = 0x102;
  std::strcpy(record.topic_name, "Square");
  std::strcpy(record.type_name, "ShapeType");
  record.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  record.user_data.size = 3;
  record.user_data.value[0] = 'a';
  const std::string packed = PackBytes(&record, sizeof record);
  EXPECT_LT(packed.size(), sizeof record / 8);
  dds_PublicationBuiltinTopicData back;
  ASSERT_TRUE(UnpackBytes(packed, &back, sizeof back));
  EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}

TEST(PackedRecord, BrokenFormsAreRefused) {
  uint8_t out[8];
  const std::string cases[] = {
      std::string("\0", 1),                       // a run without its length
      std::string("\0\0", 2),                     // a run of length 0
      std::string("\0\x09", 2),                   // longer than the record
      std::string("123456789"),                   // more bytes than the record
      std::string("\0\x07", 2),                   // shorter than the record
  };
  for (const auto& c : cases) EXPECT_FALSE(UnpackBytes(c, out, sizeof out)) << c.size();
  EXPECT_TRUE(UnpackBytes(std::string("\0\x08", 2), out, sizeof out));
}

}  // namespace
