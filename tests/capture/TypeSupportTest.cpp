// Type supports made from meta strings: decoding real idlc-typed samples in
// every encoding, the text they render to, and refusal of malformed input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Lets std::unique_ptr release a type support through dds_TypeSupport_delete, so every exit from a
// test, including the early return of a failed ASSERT, deletes what it created.
struct TypeSupportDeleter {
  void operator()(_dds_TypeSupport* ts) const { dds_TypeSupport_delete(ts); }
};
using TypeSupportPtr = std::unique_ptr<_dds_TypeSupport, TypeSupportDeleter>;

// Builds a type support from the meta string of an idlc descriptor. The temporary string from
// MetaOf lives until the full expression ends, so its c_str stays valid for the create call. A
// null result means the meta string was refused.
TypeSupportPtr Make(const dds_topic_descriptor_t& descriptor) {
  return TypeSupportPtr(dds_TypeSupport_create(MetaOf(descriptor).c_str()));
}

// A Plain sample with every member set; its arrays live in the fixture.
struct PlainFixture {
  // The arrays sit before sample so that they are built first; sample's sequences and text point
  // into them. A copy of the fixture would still point into the original's arrays.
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
    // This value lies above the largest int64_t, so it only renders right if the unsigned 64-bit
    // path is taken.
    sample.ubig = 18000000000000000000ULL;
    sample.single = 0.25f;
    // 0.1 has no exact binary form, and kPlainText expects "0.1": the shortest text that reads
    // back to the same double.
    sample.twice = 0.1;
    // The quote and the newline are there to check escaping; kPlainText expects them as \" and \n
    // inside the quotes.
    sample.text = text;
    std::strcpy(sample.shorttext, "abc");
    sample.color = captest_GREEN;
    sample.where = {1.5, -2.25};
    sample.there.parent = {3, 4};
    sample.there.z = 5;
    // Length and maximum both equal the fixture array's size, so the sequence covers exactly the
    // three values.
    sample.values._length = sample.values._maximum = 3;
    sample.values._buffer = values;
    sample.path._length = sample.path._maximum = 2;
    sample.path._buffer = path;
    // Fills the 2 by 3 grid row by row, so cell [r][c] holds r*3+c; kPlainText lists it as 6 items
    // indexed [r][c].
    int n = 0;
    for (auto& row : sample.grid)
      for (auto& cell : row) cell = n++;
    // Discriminator 2 selects the word branch; kPlainText shows _d and then only that branch. The
    // const_cast only matches the char* member, since the serializer reads the text.
    sample.pick._d = 2;
    sample.pick._u.word = const_cast<char*>("two");
  }
};

// One line per member. Nested members are indented two spaces, and sequences and arrays give their
// item count and then one indexed line per item. Strings are quoted with C escapes, the octet is
// shown in hex, the char in single quotes and the enum by name.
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

// All four encodings must give the same text, so decoding has to undo every byte order and
// alignment difference.
TEST_P(PlainEncodings, DecodesAndRendersEveryMemberKind) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  ASSERT_NE(ts, nullptr);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, GetParam());
  EXPECT_EQ(Render(ts.get(), bytes), kPlainText);
}

// Every prefix shorter than the payload must be refused, from the empty buffer up to the last byte
// before the padding.
TEST_P(PlainEncodings, EveryTruncationIsRefused) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  ASSERT_NE(ts, nullptr);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, GetParam());
  // The low two bits of header byte 3 count the trailing padding bytes. With 52 bytes and byte 3
  // equal to 2, the payload is 50, so prefixes of 0 to 49 bytes are tried.
  const size_t payload = bytes.size() - (bytes[3] & 3u);
  for (size_t n = 0; n < payload; ++n) {
    // A copy of exactly n bytes, so that any read past them is caught by
    // the address sanitizer; the header's padding count is cleared.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    // Below 4 bytes there is no byte 3. Clearing it makes the header claim no padding, so the
    // refusal must come from the missing data and not from padding longer than the buffer.
    if (n >= 4) cut[3] = 0;
    // Streaming n names the prefix length that was wrongly accepted.
    EXPECT_EQ(dds_TypeSupport_deserialize(ts.get(), cut.data(), static_cast<uint32_t>(n)), nullptr) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, PlainEncodings,
                         ::testing::Values(Encoding::Xcdr1Le, Encoding::Xcdr1Be, Encoding::Xcdr2Le,
                                           Encoding::Xcdr2Be),
                         [](const ::testing::TestParamInfo<Encoding>& info) {
                           // gtest test names allow only letters, digits and underscores, so the
                           // spaces and hyphens of the encoding names become underscores.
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

// note is an optional member, and a null pointer serializes it as absent. Each case is checked in
// both byte orders.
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
  // c.note may be null; that is the absent case, which renders as "(absent)".
  sample.note = const_cast<char*>(c.note);
  TypeSupportPtr ts = Make(captest_Sample_desc);
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(Render(ts.get(), Serialize(captest_Sample_desc, &sample, c.encoding)), c.expected);
}

// The non-ASCII character appears unescaped in the expected text, so bytes above 0x7f are passed
// through as they are.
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


// Evolving's members are matched by id, so the optional c must render as absent or present in both
// byte orders.
TEST(MutableType, MembersFoundByIdAndOptionalAbsent) {
  const char* words[2] = {"x", "yz"};
  int32_t c = 9;
  captest_Evolving sample{};
  sample.a = -1;
  sample.b = const_cast<char*>("b");
  sample.d._length = sample.d._maximum = 2;
  sample.d._buffer = const_cast<char**>(words);
  TypeSupportPtr ts = Make(captest_Evolving_desc);
  ASSERT_NE(ts, nullptr);
  for (Encoding e : {Encoding::Xcdr2Le, Encoding::Xcdr2Be}) {
    // Reset on every pass because the previous pass left c pointing at the local.
    sample.c = nullptr;
    EXPECT_EQ(Render(ts.get(), Serialize(captest_Evolving_desc, &sample, e)),
              "a: -1\nb: \"b\"\nc: (absent)\nd: (2 items)\n  [0]: \"x\"\n  [1]: \"yz\"\n");
    sample.c = &c;
    EXPECT_EQ(Render(ts.get(), Serialize(captest_Evolving_desc, &sample, e)),
              "a: -1\nb: \"b\"\nc: 9\nd: (2 items)\n  [0]: \"x\"\n  [1]: \"yz\"\n");
  }
}

// 2500 items, where item i holds i mod 256. Rendering stops after 1000 items and reports the 1500
// left, so [999] shows 999 mod 256 = 231 = 0xe7 and no [1000] line appears.
TEST(LongSequence, ShowsFirstThousandAndCountsTheRest) {
  std::vector<uint8_t> payload(2500);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
  captest_Keyless sample{};
  sample.counter = 1;
  sample.payload._length = sample.payload._maximum = static_cast<uint32_t>(payload.size());
  sample.payload._buffer = payload.data();
  TypeSupportPtr ts = Make(captest_Keyless_desc);
  ASSERT_NE(ts, nullptr);
  for (Encoding e : {Encoding::Xcdr1Le, Encoding::Xcdr2Be}) {
    std::string text = Render(ts.get(), Serialize(captest_Keyless_desc, &sample, e));
    // rfind with position 0 checks that the text starts with this string; octets are written as
    // two hex digits.
    EXPECT_EQ(text.rfind("counter: 1\npayload: (2500 items)\n  [0]: 0x00\n  [1]: 0x01\n", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("  [999]: 0xe7\n  ... 1500 more items\n"), std::string::npos);
    EXPECT_EQ(text.find("[1000]"), std::string::npos);
  }
}

// With 1001 items, exactly one is left over, and the count line uses the singular "item".
TEST(LongSequence, OneMoreItemIsSingular) {
  std::vector<uint8_t> payload(1001, 0);
  captest_Keyless sample{};
  sample.payload._length = sample.payload._maximum = 1001;
  sample.payload._buffer = payload.data();
  TypeSupportPtr ts = Make(captest_Keyless_desc);
  std::string text = Render(ts.get(), Serialize(captest_Keyless_desc, &sample, Encoding::Xcdr2Le));
  EXPECT_NE(text.find("  [999]: 0x00\n  ... 1 more item\n"), std::string::npos);
}

// Turns a valid sample into a malformed one.
struct Corruption {
  const char* name;
  void (*apply)(std::vector<uint8_t>& bytes);
};

class MalformedBytes : public ::testing::TestWithParam<Corruption> {};

// The serialized bytes are a 4-byte header, the counter and the length at 4 and 8, five bytes of
// data and three padding bytes: 17 bytes of content plus 3 make 20.
TEST_P(MalformedBytes, AreRefused) {
  // Keyless, XCDR2 little-endian: header, counter at 4, sequence length at 8, bytes from 12.
  std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
  captest_Keyless sample{};
  sample.counter = 5;
  sample.payload._length = sample.payload._maximum = 5;
  sample.payload._buffer = payload.data();
  TypeSupportPtr ts = Make(captest_Keyless_desc);
  ASSERT_NE(ts, nullptr);
  std::vector<uint8_t> bytes = Serialize(captest_Keyless_desc, &sample, Encoding::Xcdr2Le);
  ASSERT_EQ(bytes.size(), 20u);
  // The untouched bytes must decode, so any refusal after the corruption is caused by it.
  ASSERT_NE(Render(ts.get(), bytes), "<null>");
  GetParam().apply(bytes);
  // clear and resize keep the old buffer's capacity, so the corrupted bytes are decoded from a
  // fresh copy.
  std::vector<uint8_t> exact(bytes);  // heap copy of exactly the bytes given
  EXPECT_EQ(dds_TypeSupport_deserialize(ts.get(), exact.data(), static_cast<uint32_t>(exact.size())), nullptr);
}

// LengthPastTheEnd claims 6 data bytes where 5 follow, and HugeLength claims 0xffffffff.
// CutInsideSequence keeps 14 bytes, which is the header, the counter, the length and 2 of the 5
// data bytes.
INSTANTIATE_TEST_SUITE_P(
    Keyless, MalformedBytes,
    ::testing::Values(
        Corruption{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        Corruption{"HeaderOnlyPart", [](std::vector<uint8_t>& b) { b.resize(3); }},
        Corruption{"HeaderOnly", [](std::vector<uint8_t>& b) { b.resize(4); b[3] = 0; }},
        Corruption{"UnknownEncapsulation", [](std::vector<uint8_t>& b) { b[1] = 0x05; }},
        Corruption{"ParameterListForFinalType", [](std::vector<uint8_t>& b) { b[1] = 0x03; }},
        Corruption{"PaddingLargerThanSample", [](std::vector<uint8_t>& b) { b.resize(6); b[3] = 3; }},
        Corruption{"LengthPastTheEnd", [](std::vector<uint8_t>& b) { b[8] = 6; }},
        Corruption{"HugeLength", [](std::vector<uint8_t>& b) { b[8] = b[9] = b[10] = b[11] = 0xff; }},
        Corruption{"CutInsideSequence", [](std::vector<uint8_t>& b) { b.resize(14); b[3] = 0; }}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST(MalformedBytes, StringWithoutTerminatorOrOverBoundIsRefused) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  std::vector<uint8_t> good = Serialize(captest_Plain_desc, &f.sample, Encoding::Xcdr2Le);
  // text is the first string: find its "say" and break the terminator after it.
  auto at = std::search(good.begin(), good.end(), f.text, f.text + std::strlen(f.text) + 1);
  ASSERT_NE(at, good.end());
  std::vector<uint8_t> bytes(good);
  // The offset of the match plus strlen points at the NUL. Writing 'x' there leaves the string
  // without a terminator within its stated length.
  bytes[static_cast<size_t>(at - good.begin()) + std::strlen(f.text)] = 'x';
  EXPECT_EQ(Render(ts.get(), bytes), "<null>");
  // shorttext is string<8>: a 9-character value breaks the bound.
  std::strcpy(f.sample.shorttext, "abcdefgh");
  std::vector<uint8_t> eight = Serialize(captest_Plain_desc, &f.sample, Encoding::Xcdr2Le);
  ASSERT_NE(Render(ts.get(), eight), "<null>");
  auto s = std::search(eight.begin(), eight.end(), f.sample.shorttext, f.sample.shorttext + 9);
  ASSERT_NE(s, eight.end());
  // The 4-byte length field comes just before the characters. In little-endian order, its low byte
  // is at that offset.
  const size_t len = static_cast<size_t>(s - eight.begin()) - 4;
  ASSERT_EQ(eight[len], 9);
  eight[len] = 10;  // claims 9 characters and takes the next byte as terminator
  EXPECT_EQ(Render(ts.get(), eight), "<null>");
}

TEST(MalformedBytes, BooleanOtherThanZeroOrOneIsRefused) {
  PlainFixture f;
  TypeSupportPtr ts = Make(captest_Plain_desc);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, Encoding::Xcdr1Le);
  // In XCDR1 little-endian, the 4-byte header is followed by id at offsets 4 to 7, which puts flag
  // at offset 8.
  ASSERT_EQ(bytes[8], 1);  // flag follows the 4-byte id
  bytes[8] = 2;
  EXPECT_EQ(Render(ts.get(), bytes), "<null>");
}

TEST(MetaString, FormatsAndParsesBack) {
  const std::string text = MetaOf(captest_Plain_desc);
  // The meta string has four ';'-separated fields: type name, keyed flag, type information in hex
  // and type mapping in hex. Format must give the same text back.
  auto meta = vaduzedi::MetaString::Parse(text.c_str());
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->TypeName(), "captest::Plain");
  EXPECT_TRUE(meta->Keyed());
  // The hex fields must decode to exactly as many bytes as the descriptor's serialized type
  // information and mapping.
  EXPECT_EQ(meta->TypeInformation().size(), captest_Plain_desc.type_information.sz);
  EXPECT_EQ(meta->TypeMapping().size(), captest_Plain_desc.type_mapping.sz);
  EXPECT_EQ(meta->Format(), text);
  EXPECT_EQ(text.rfind("captest::Plain;1;", 0), 0u);
  EXPECT_EQ(MetaOf(captest_Keyless_desc).rfind("captest::Keyless;0;", 0), 0u);
  // Upper-case hexadecimal is accepted too.
  std::string upper = text;
  // Upper-cases everything after the name and the flag, which covers both hex fields.
  for (size_t i = std::string("captest::Plain;1;").size(); i < upper.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  TypeSupportPtr ts(dds_TypeSupport_create(upper.c_str()));
  EXPECT_NE(ts, nullptr);
}

struct MetaCase {
  const char* name;
  std::string (*make)();
};

std::string ValidMeta() { return MetaOf(captest_Sample_desc); }
// Returns the field at the given 0-based index, and for the last field the rest of the string. For
// "T;1;AB;CD", Field(2) is "AB" and Field(3) is "CD".
std::string Field(int index) {
  std::string s = ValidMeta();
  size_t begin = 0;
  for (int i = 0; i < index; ++i) begin = s.find(';', begin) + 1;
  size_t end = s.find(';', begin);
  return s.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class MalformedMeta : public ::testing::TestWithParam<MetaCase> {};

TEST_P(MalformedMeta, GivesNoTypeSupport) {
  const std::string text = GetParam().make();
  EXPECT_EQ(dds_TypeSupport_create(text.c_str()), nullptr) << text.substr(0, 60);
}

// OddHex adds a digit to the type information, leaving an odd number of digits. NotHex puts "zz"
// before the mapping. TruncatedTypeMapping drops the last 8 digits, which is 4 bytes.
// MappingOfAnotherType pairs Sample's information with Point's mapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMeta,
    ::testing::Values(
        MetaCase{"Empty", [] { return std::string(); }},
        MetaCase{"NoSeparators", [] { return std::string("captest::Sample"); }},
        MetaCase{"ThreeFields", [] { return Field(0) + ";1;" + Field(2); }},
        MetaCase{"FiveFields", [] { return ValidMeta() + ";00"; }},
        MetaCase{"EmptyTypeName", [] { return ";1;" + Field(2) + ";" + Field(3); }},
        MetaCase{"KeyedFlagTwo", [] { return Field(0) + ";2;" + Field(2) + ";" + Field(3); }},
        MetaCase{"KeyedFlagWord", [] { return Field(0) + ";yes;" + Field(2) + ";" + Field(3); }},
        MetaCase{"OddHex", [] { return Field(0) + ";1;" + Field(2) + "0;" + Field(3); }},
        MetaCase{"NotHex", [] { return Field(0) + ";1;" + Field(2) + ";zz" + Field(3); }},
        MetaCase{"EmptyTypeMapping", [] { return Field(0) + ";1;" + Field(2) + ";"; }},
        MetaCase{"TruncatedTypeInformation",
                 [] { std::string ti = Field(2); return Field(0) + ";1;" + ti.substr(0, ti.size() / 2) + ";" + Field(3); }},
        MetaCase{"TruncatedTypeMapping",
                 [] { std::string tm = Field(3); return Field(0) + ";1;" + Field(2) + ";" + tm.substr(0, tm.size() - 8); }},
        MetaCase{"MappingOfAnotherType",
                 [] { return Field(0) + ";1;" + Field(2) + ";" + MetaOf(captest_Point_desc).substr(MetaOf(captest_Point_desc).rfind(';') + 1); }},
        MetaCase{"InformationAndMappingSwapped", [] { return Field(0) + ";1;" + Field(3) + ";" + Field(2); }}),
    [](const ::testing::TestParamInfo<MetaCase>& info) { return std::string(info.param.name); });

TEST(MalformedMeta, NullGivesNoTypeSupport) { EXPECT_EQ(dds_TypeSupport_create(nullptr), nullptr); }

// Counts its calls and returns 0. The test below checks that this zero ends the dump after the
// first piece and makes cdr_dump_data_v2 report a nonzero result.
int CountingStopSink(void* context, const char*, int) {
  ++*static_cast<int*>(context);
  return 0;
}

// 3000 items would give many pieces of text, so a single call shows that the dump stopped as soon
// as the sink returned 0.
TEST(SampleText, SinkThatStopsEndsTheDump) {
  std::vector<uint8_t> payload(3000, 7);
  captest_Keyless sample{};
  sample.payload._length = sample.payload._maximum = 3000;
  sample.payload._buffer = payload.data();
  TypeSupportPtr ts = Make(captest_Keyless_desc);
  std::vector<uint8_t> bytes = Serialize(captest_Keyless_desc, &sample, Encoding::Xcdr2Le);
  void* decoded = dds_TypeSupport_deserialize(ts.get(), bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(decoded, nullptr);
  int calls = 0;
  EXPECT_NE(cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(ts.get()), decoded, CountingStopSink, &calls, 3), 0);
  EXPECT_EQ(calls, 1);
  dds_TypeSupport_free(ts.get(), decoded);
}

// Checks that each piece has its NUL right at the given length, appends the piece, and returns 1
// so the dump goes on.
int CheckedSink(void* context, const char* text, int length) {
  auto* out = static_cast<std::string*>(context);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(length));  // every piece ends with its NUL
  out->append(text, static_cast<size_t>(length));
  return 1;
}

// The cut is at 1048576 bytes, which is 1 MiB. The text may be at most 64 bytes longer, for the
// closing line, and must be longer than 1,000,000 bytes, so the cut cannot come early.
TEST(SampleText, TextOfOneSampleIsBounded) {
  // 1000 strings of 2000 characters: about 2 MB of text before the cut.
  std::string word(2000, 'w');
  std::vector<const char*> words(1000, word.c_str());
  captest_Evolving sample{};
  sample.b = const_cast<char*>("");
  sample.d._length = sample.d._maximum = 1000;
  sample.d._buffer = const_cast<char**>(words.data());
  TypeSupportPtr ts = Make(captest_Evolving_desc);
  std::vector<uint8_t> bytes = Serialize(captest_Evolving_desc, &sample, Encoding::Xcdr2Le);
  void* decoded = dds_TypeSupport_deserialize(ts.get(), bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(decoded, nullptr);
  std::string text;
  EXPECT_NE(cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(ts.get()), decoded, CheckedSink, &text, 3), 0);
  dds_TypeSupport_free(ts.get(), decoded);
  EXPECT_LE(text.size(), 1024u * 1024u + 64u);
  EXPECT_GT(text.size(), 1000u * 1000u);
  const std::string tail = "... (text cut at 1048576 bytes)\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// A Plain sample dumped with Keyless metadata gives BAD_PARAMETER before the sink is ever called.
// It is then freed with the type support that decoded it.
TEST(SampleText, SampleOfAnotherTypeIsRefused) {
  PlainFixture f;
  TypeSupportPtr plain = Make(captest_Plain_desc);
  TypeSupportPtr keyless = Make(captest_Keyless_desc);
  std::vector<uint8_t> bytes = Serialize(captest_Plain_desc, &f.sample, Encoding::Xcdr2Le);
  void* decoded = dds_TypeSupport_deserialize(plain.get(), bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(decoded, nullptr);
  std::string text;
  EXPECT_EQ(cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(keyless.get()), decoded, CheckedSink, &text, 3),
            dds_RETCODE_BAD_PARAMETER);
  EXPECT_TRUE(text.empty());
  dds_TypeSupport_free(plain.get(), decoded);
}

// Two type supports from the same descriptor get separate metadata. Deleting the first one leaves
// the second able to decode.
TEST(TypeSupport, IndependentOfOtherTypeSupportsAndEarlyInitializeSucceeds) {
  TypeSupportPtr a = Make(captest_Sample_desc);
  TypeSupportPtr b = Make(captest_Sample_desc);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dds_TypeSupport_early_initialize(a.get()), 0);
  EXPECT_NE(dds_TypeSupport_get_cdr_meta(a.get()), dds_TypeSupport_get_cdr_meta(b.get()));
  a.reset();
  captest_Sample sample{};
  sample.text = const_cast<char*>("");
  EXPECT_NE(Render(b.get(), Serialize(captest_Sample_desc, &sample, Encoding::Xcdr2Le)), "<null>");
}

}  // namespace
