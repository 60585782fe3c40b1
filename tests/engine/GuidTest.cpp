/*
 * Checks the engine's Guid and IpAddress value types. For GUIDs it covers the fixed-width hex
 * texts of a whole GUID and of its prefix, and that a writer and its participant share a prefix
 * text. It also covers equality, ordering and hashing by the stored bytes, and the user-defined
 * test on the entity id. For addresses it covers the order of the octets. A local helper builds
 * GUIDs from a short prefix list, so each case names only the bytes it varies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <unordered_set>

#include "Guid.h"
#include "IpAddress.h"

namespace {

// Copies the listed values into the prefix from byte 0 in order. Bytes past the list keep whatever
// a default-constructed Guid holds.
Guid FromBytes(std::initializer_list<int> prefix, uint32_t entityId) {
  Guid g;
  int i = 0;
  for (int b : prefix) g.prefix[i++] = static_cast<uint8_t>(b);
  g.entityId = entityId;
  return g;
}

// Each case pairs a GUID with its full text and its prefix text. The full text is four 8-digit
// upper-case hex groups, 35 characters with dashes; the prefix text is three groups, 26
// characters. For example, bytes 0A FF 01 02 give the group 0AFF0102, and entity id 0x1C1 gives
// 000001C1.
TEST(GuidText, FormsOfTheTexts) {
  struct Case {
    Guid guid;
    const char* full;
    const char* prefix;
  };
  const Case cases[] = {
      {Guid{}, "00000000-00000000-00000000-00000000", "00000000-00000000-00000000"},
      {FromBytes({0x0A, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xab}, 0x1C1), "0AFF0102-03040506-070809AB-000001C1",
       "0AFF0102-03040506-070809AB"},
      {FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF),
       "FFFFFFFF-FFFFFFFF-FFFFFFFF-FFFFFFFF", "FFFFFFFF-FFFFFFFF-FFFFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuidToStdString(c.guid), c.full);
    EXPECT_EQ(GuidToStdString(c.guid).size(), 35u);
    EXPECT_EQ(GuidPrefixToStdString(c.guid), c.prefix);
    EXPECT_EQ(GuidPrefixToStdString(c.guid).size(), 26u);
  }
}

// Entity id 0x102 appears only in the last group, so switching to the participant's GUID changes
// the full text but not the prefix text.
TEST(GuidText, WriterAndItsParticipantShareThePrefixText) {
  Guid writer = FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0x102);
  EXPECT_EQ(GuidPrefixToStdString(writer), GuidPrefixToStdString(writer.ParticipantGuid()));
  EXPECT_NE(GuidToStdString(writer), GuidToStdString(writer.ParticipantGuid()));
}

TEST(Guid, EqualityOrderingAndHashFollowTheStoredBytes) {
  // The entity id is stored in host order, which is little-endian here: its
  // low byte comes first and decides before the higher ones.
  const uint32_t one = 1;
  // Reads the first stored byte of the value 1. It is 1 only when the low byte is stored first; on
  // another layout every case below would invert.
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  ASSERT_EQ(first, 1) << "these cases are written for a little-endian host";
  struct Case {
    uint32_t lower, higher;  // lower sorts first as stored
  };
  const Case cases[] = {
      {0x100, 0x001},       // 00 01 00 00 before 01 00 00 00
      {0x200, 0x101},       // 00 02 .. before 01 01 ..
      {0xFFFFFF00, 0x01},   // a clear low byte outweighs every higher byte
      {0x1C1, 0x2C1},       // same low byte: the next one decides
      {0x102, 0x103},
  };
  // Both directions are checked, so an operator< that answers true for both orders fails as well.
  for (const auto& c : cases) {
    EXPECT_TRUE(FromBytes({1, 2, 3}, c.lower) < FromBytes({1, 2, 3}, c.higher)) << std::hex << c.lower;
    EXPECT_FALSE(FromBytes({1, 2, 3}, c.higher) < FromBytes({1, 2, 3}, c.lower)) << std::hex << c.lower;
  }
  Guid a = FromBytes({1, 2, 3}, 0x100);
  Guid b = FromBytes({1, 2, 3}, 0x001);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a < a);
  // A difference in the prefix outweighs the entity id.
  EXPECT_LT(FromBytes({1, 2, 3}, 0xFFFFFFFF), FromBytes({1, 2, 4}, 0));
  EXPECT_LT(FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}, 0xFF), FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}, 0));

  // a2 repeats a's bytes, so both the hashed set and the ordered set keep two of the three values:
  // duplicates collapse under hash with equality and under ordering alike.
  Guid a2 = FromBytes({1, 2, 3}, 0x100);
  EXPECT_EQ(a, a2);
  EXPECT_EQ(std::hash<Guid>()(a), std::hash<Guid>()(a2));
  std::unordered_set<Guid> set{a, b, a2};
  EXPECT_EQ(set.size(), 2u);
  std::set<Guid> ordered{a, b, a2};
  EXPECT_EQ(ordered.size(), 2u);
}

// Going by the cases, an id whose low byte has its top two bits clear counts as user-defined. 0x02
// to 0x07 and 0x102 (low byte 0x02) pass. 0xC1, 0xC2 and 0x42 fail, and so does 0x1C7, whose low
// byte is 0xC7.
TEST(Guid, UserDefinedWhenTheTwoTopKindBitsAreClear) {
  const std::pair<uint32_t, bool> cases[] = {{0x02, true},  {0x03, true},  {0x04, true},  {0x07, true},
                                             {0xC1, false}, {0xC2, false}, {0x42, false}, {0x1C7, false},
                                             {0x102, true}};
  for (auto [id, user] : cases) EXPECT_EQ(FromBytes({1}, id).IsUserDefined(), user) << std::hex << id;
}

TEST(IpAddress, OrderedByTheLittleEndianValue) {
  IpAddress a{{10, 0, 0, 1}}, b{{10, 0, 0, 2}}, c{{192, 168, 1, 1}};
  EXPECT_LT(a, b);
  EXPECT_LT(c, b);  // the last octet weighs most
  EXPECT_FALSE(b < c);
  EXPECT_EQ(a, (IpAddress{{10, 0, 0, 1}}));
  EXPECT_NE(a, b);
  EXPECT_TRUE(IpAddress{}.IsZero());
  EXPECT_FALSE(a.IsZero());
  EXPECT_EQ(std::hash<IpAddress>()(a), std::hash<IpAddress>()(IpAddress{{10, 0, 0, 1}}));
}

}  // namespace
