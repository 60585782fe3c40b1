// Type supports made from meta strings: decoding real idlc-typed samples in
// every encoding, the text they render to, and refusal of malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "MetaString.h"

using captest_support::Encoding;
using captest_support::MetaOf;
using captest_support::Render;
using captest_support::Serialize;

namespace {

struct TypeSupportDeleter {
  void operator()(_dds_TypeSupport* ts) const { dds_TypeSupport_delete(ts); }
};
using TypeSupportPtr = std::unique_ptr<_dds_TypeSupport, TypeSupportDeleter>;

TypeSupportPtr Make(const dds_topic_descriptor_t& descriptor) {
  return TypeSupportPtr(dds_TypeSupport_create(MetaOf(descriptor).c_str()));
}

// A Plain sample with every member set; its arrays live in the fixture.
struct PlainFixture {
  int32_t values[3] = {1, -2, 3};
  captest_Point path[2] = {{0.5, 1.0}, {-1.5, 2.0}};
  char text[32] = "say \"hi\"\n";
  captest_Plain sample{};

  PlainFixture() {
    sample.id = 7;
    sample.flag = true;
    sample.raw = 0xab;
    sample.letter = 'q';
    sample.small = -12;
    sample.usmall = 65000;
    sample.whole = -100000;
    sample.uwhole = 4000000000u;
    sample.big = -5000000000LL;
    sample.ubig = 18000000000000000000ULL;
    sample.single = 0.25f;
    sample.twice = 0.1;
    sample.text = text;
    std::strcpy(sample.shorttext, "abc");
    sample.color = captest_GREEN;
    sample.where = {1.5, -2.25};
    sample.there.parent = {3, 4};
    sample.there.z = 5;
    sample.values._length = sample.values._maximum = 3;
    sample.values._buffer = values;
    sample.path._length = sample.path._maximum = 2;
    sample.path._buffer = path;
    int n = 0;
    for (auto& row : sample.grid)
      for (auto& cell : row) cell = n++;
    sample.pick._d = 2;
    sample.pick._u.word = const_cast<char*>("two");
  }
};

const char* const kPlainText =
    "id: 7\n"
    "flag: true\n"
    "raw: 0xab\n"
    "letter: 'q'\n"
    "small: -12\n"
    "usmall: 65000\n"
    "whole: -100000\n"
    "uwhole: 4000000000\n"
    "big: -5000000000\n"
    "ubig: 18000000000000000000\n"
    "single: 0.25\n"
    "twice: 0.1\n"
    "text: \"say \\\"hi\\\"\\n\"\n"
    "shorttext: \"abc\"\n"
    "color: GREEN\n"
    "where:\n"
    "  x: 1.5\n"
    "  y: -2.25\n"
    "there:\n"
    "  x: 3\n"
    "  y: 4\n"
    "  z: 5\n"
    "values: (3 items)\n"
    "  [0]: 1\n"
    "  [1]: -2\n"
    "  [2]: 3\n"
    "path: (2 items)\n"
    "  [0]:\n"
    "    x: 0.5\n"
    "    y: 1\n"
    "  [1]:\n"
    "    x: -1.5\n"
    "    y: 2\n"
    "grid: (6 items)\n"
    "  [0][0]: 0\n"
    "  [0][1]: 1\n"
    "  [0][2]: 2\n"
    "  [1][0]: 3\n"
    "  [1][1]: 4\n"
    "  [1][2]: 5\n"
    "pick:\n"
    "  _d: 2\n"
    "  word: \"two\"\n";

class PlainEncodings : public ::testing::TestWithParam<Encoding> {};

TEST_P(PlainEncodings, DecodesAndRendersEveryMemberKind) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  ASSERT_NE(ts, nullptr);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, GetParam());
  EXPECT_EQ(Render(ts.get(), bytes), kPlainText);
}

TEST_P(PlainEncodings, EveryTruncationIsRefused) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  ASSERT_NE(ts, nullptr);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, GetParam());
  const size_t payload = bytes.size() - (bytes[3] & 3u);
  for (size_t n = 0; n < payload; ++n) {
    // A copy of exactly n bytes, so that any read past them is caught by
    // the address sanitizer; the header's padding count is cleared.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    if (n >= 4) cut[3] = 0;
    EXPECT_EQ(dds_TypeSupport_deserialize(ts.get(), cut.data(), static_cast<uint32_t>(n)), nullptr) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, PlainEncodings,
                         ::testing::Values(Encoding::Xcdr1Le, Encoding::Xcdr1Be, Encoding::Xcdr2Le,
                                           Encoding::Xcdr2Be),
                         [](const ::testing::TestParamInfo<Encoding>& info) {
                           std::string name = captest_support::EncodingName(info.param);
                           for (char& c : name)
                             if (c == ' ' || c == '-') c = '_';
                           return name;
                         });

struct SampleCase {
  const char* name;
  Encoding encoding;
  const char* note;  // null: absent
  const char* expected;
};

class AppendableSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(AppendableSample, RendersOptionalMemberPresentOrAbsent) {
  const SampleCase& c = GetParam();
  int32_t values[2] = {10, 20};
  captest_Sample sample{};
  sample.id = 3;
  sample.counter = 42;
  sample.text = const_cast<char*>("hello #6");
  sample.color = captest_BLUE;
  sample.where = {0, -0.5};
  sample.values._length = sample.values._maximum = 2;
  sample.values._buffer = values;
  sample.note = const_cast<char*>(c.note);
  TypeSupportPtr ts = Make(captest_Sample_desc);
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(Render(ts.get(), Serialize(captest_Sample_desc, &sample, c.encoding)), c.expected);
}

const char* const kSampleWithNote =
    "id: 3\ncounter: 42\ntext: \"hello #6\"\ncolor: BLUE\nwhere:\n  x: 0\n  y: -0.5\n"
    "values: (2 items)\n  [0]: 10\n  [1]: 20\nnote: \"n\u00e9\"\n";
const char* const kSampleWithoutNote =
    "id: 3\ncounter: 42\ntext: \"hello #6\"\ncolor: BLUE\nwhere:\n  x: 0\n  y: -0.5\n"
    "values: (2 items)\n  [0]: 10\n  [1]: 20\nnote: (absent)\n";

INSTANTIATE_TEST_SUITE_P(
    Xcdr2, AppendableSample,
    ::testing::Values(SampleCase{"LittleEndianWithNote", Encoding::Xcdr2Le, "n\u00e9", kSampleWithNote},
                      SampleCase{"BigEndianWithNote", Encoding::Xcdr2Be, "n\u00e9", kSampleWithNote},
                      SampleCase{"LittleEndianNoNote", Encoding::Xcdr2Le, nullptr, kSampleWithoutNote},
                      SampleCase{"BigEndianNoNote", Encoding::Xcdr2Be, nullptr, kSampleWithoutNote}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

}  // namespace
