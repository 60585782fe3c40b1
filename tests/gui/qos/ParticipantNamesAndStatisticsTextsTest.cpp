// The participant name read from user data, and the statistics texts.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ParticipantNamesAndStatisticsTexts.h"

namespace {

// Zeroes the whole record, copies the bytes to the front and sets size to their count. The copy is
// not bounded, so callers keep the bytes within the size of value.
dds_UserDataQosPolicy UserData(const std::string& bytes) {
  dds_UserDataQosPolicy data;
  std::memset(&data, 0, sizeof data);
  std::memcpy(data.value, bytes.data(), bytes.size());
  data.size = static_cast<uint32_t>(bytes.size());
  return data;
}

// One user-data text. When named is false, the outputs must keep their previous contents.
struct NameCase {
  std::string bytes;
  bool named;
  const char* ns;
  const char* name;
};

// "name=" must come first and its ';' must be followed directly by "namespace=/" (the case with
// "b;" in between fails). The namespace runs to the next ';' or the end and must not be empty,
// though an empty name is allowed. Matching is on a substring, so "rename=a" still names "a", and
// the namespace may contain '/'.
TEST(GetUserDataToName, Table) {
  const NameCase cases[] = {
      {"", false, "", ""},
      {"name=monitor;namespace=/vaduzedi;", true, "vaduzedi", "monitor"},
      {"name=;namespace=/x", true, "x", ""},
      {"name=a;namespace=/", false, "", ""},
      {"name=a;namespace=/;", false, "", ""},
      {"name=a;namespace=/b", true, "b", "a"},
      {"id=7;name=a;namespace=/b;c=d;", true, "b", "a"},
      {"rename=a;namespace=/b", true, "b", "a"},
      {"namespace=/b;name=a;", false, "", ""},
      {"name=a;namespace=b", false, "", ""},
      {"name=a;b;namespace=/c", false, "", ""},
      {"name=cam;namespace=/robot/arm;", true, "robot/arm", "cam"},
      {"name=Gr\xC3\xBC\xC3\x9F"
       "e;namespace=/\xE6\x97\xA5\xE6\x9C\xAC",
       true, "\xE6\x97\xA5\xE6\x9C\xAC",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      // Invalid UTF-8 counts as no text, even around the pattern.
      {"\xC3\x28name=a;namespace=/b;", false, "", ""},
      // Bytes after a zero byte still count.
      {std::string("x\0name=a;namespace=/b;", 22), true, "b", "a"},
  };
  for (const auto& c : cases) {
    // Preset so that a failed lookup can be seen to leave both outputs unchanged.
    wxString ns("old-ns");
    wxString name("old-name");
    EXPECT_EQ(GetUserDataToName(UserData(c.bytes), &ns, &name), c.named) << c.bytes;
    if (c.named) {
      EXPECT_EQ(ns, wxString::FromUTF8(c.ns)) << c.bytes;
      EXPECT_EQ(name, wxString::FromUTF8(c.name)) << c.bytes;
    } else {
      EXPECT_EQ(ns, "old-ns") << c.bytes;
      EXPECT_EQ(name, "old-name") << c.bytes;
    }
  }
}

// The name runs up to ';', not to the zero byte, so "a", the zero and "b" give length 3.
TEST(GetUserDataToName, EmbeddedZeroStaysInTheName) {
  wxString ns;
  wxString name;
  ASSERT_TRUE(GetUserDataToName(UserData(std::string("name=a\0b;namespace=/n;", 23)), &ns, &name));
  EXPECT_EQ(name.length(), 3u);
  EXPECT_EQ(ns, "n");
}

// size claims 0xFFFFFFFF, but only the 256-byte record is read. The pattern fills the last 24
// bytes with no closing ';', so the namespace runs to byte 256 and reads "end".
TEST(GetUserDataToName, SizeAbove256ReadsOnlyTheRecord) {
  std::string bytes(256, 'z');
  const std::string pattern = "name=tail;namespace=/end";
  bytes.replace(256 - pattern.size(), pattern.size(), pattern);
  dds_UserDataQosPolicy data = UserData(bytes);
  data.size = 0xFFFFFFFFu;
  wxString ns;
  wxString name;
  ASSERT_TRUE(GetUserDataToName(data, &ns, &name));
  EXPECT_EQ(name, "tail");
  EXPECT_EQ(ns, "end");
}

// Many threads at once, the calling (GUI) thread among them, each checking
// its own answers.
TEST(GetUserDataToName, ConcurrentCallsEachSeeTheirOwnMatch) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 20000;
  std::atomic<int> wrong{0};
  std::atomic<int> ready{0};
  // Each worker has its own name and namespace. The run of '#' shifts the pattern by id bytes, and
  // the unnamed record lacks the '/' after "namespace=", so it must fail and leave "k" in place.
  auto work = [&](int id) {
    const std::string expectedName = "node" + std::to_string(id);
    const std::string expectedNs = "ns/" + std::to_string(id * 7);
    const dds_UserDataQosPolicy named =
        UserData(std::string(id, '#') + "name=" + expectedName + ";namespace=/" + expectedNs + ";");
    const dds_UserDataQosPolicy unnamed = UserData("name=x;namespace=" + expectedNs);
    // A spin barrier: no worker starts its rounds until all kThreads + 1 have built their records,
    // so the calls overlap.
    ready.fetch_add(1);
    while (ready.load() < kThreads + 1) {
    }
    for (int round = 0; round < kRounds; ++round) {
      wxString ns;
      wxString name;
      if (!GetUserDataToName(named, &ns, &name) || name != expectedName || ns != expectedNs)
        wrong.fetch_add(1);
      wxString keptNs("k");
      wxString keptName("k");
      if (GetUserDataToName(unnamed, &keptNs, &keptName) || keptNs != "k" || keptName != "k")
        wrong.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  for (int i = 1; i <= kThreads; ++i) threads.emplace_back(work, i);
  // The calling thread joins in as the last worker, with id kThreads + 1.
  work(kThreads + 1);
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

struct StatCase {
  DDSMonitoring_PacketStatistics statistics;
  const char* count;
  const char* bytes;
};

// Count text uses the first two fields and bytes text the last two, as "N( + M )". Values print
// across the whole uint64 range, with no wrap at 2^32.
TEST(StatisticsTexts, Table) {
  const StatCase cases[] = {
      {{0, 0, 0, 0}, "0( + 0 )", "0( + 0 )"},
      {{120, 3, 4096, 512}, "120( + 3 )", "4096( + 512 )"},
      {{120, 5, 7, 8}, "120( + 5 )", "7( + 8 )"},
      {{UINT64_MAX, UINT64_MAX, 1, UINT64_MAX},
       "18446744073709551615( + 18446744073709551615 )",
       "1( + 18446744073709551615 )"},
      {{4294967296ull, 1, 9999999999ull, 0}, "4294967296( + 1 )", "9999999999( + 0 )"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatCountToString(c.statistics), c.count);
    EXPECT_EQ(StatBytesToString(c.statistics), c.bytes);
  }
}

}  // namespace
