// The hash the layer's monitoring sertype gives Cyclone for received keys:
// SipHash-2-4 under a secret of the process. Keys that anyone can make
// collide under an unkeyed hash get hashes of their own; equal keys, however
// they arrive, get equal hashes.
#include <dds/dds.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FnvCollisions.h"
#include "KeyedHash.h"
#include "MonitoringSamples.h"
#include "MonitoringWireReader.h"

using vaduzedi::KeyedHash;
using vaduzedi::MonitoringTopic;
using vaduzedi::MonitoringWireReader;
using vaduzedi_test::EncodedSample;
using vaduzedi_test::FnvCollisions;
using vaduzedi_test::MonitoringSamples;

namespace {

// The authors' test vectors of SipHash-2-4 (64-bit output): key 00 01 ... 0f,
// message 00 01 ... (n-1) for n = 0 to 63, the output's bytes in order.
const char* const kVectors[64] = {
    "310e0edd47db6f72", "fd67dc93c539f874", "5a4fa9d909806c0d", "2d7efbd796666785", "b7877127e09427cf",
    "8da699cd64557618", "cee3fe586e46c9cb", "37d1018bf50002ab", "6224939a79f5f593", "b0e4a90bdf82009e",
    "f3b9dd94c5bb5d7a", "a7ad6b22462fb3f4", "fbe50e86bc8f1e75", "903d84c02756ea14", "eef27a8e90ca23f7",
    "e545be4961ca29a1", "db9bc2577fcc2a3f", "9447be2cf5e99a69", "9cd38d96f0b3c14b", "bd6179a71dc96dbb",
    "98eea21af25cd6be", "c7673b2eb0cbf2d0", "883ea3e395675393", "c8ce5ccd8c030ca8", "94af49f6c650adb8",
    "eab8858ade92e1bc", "f315bb5bb835d817", "adcf6b0763612e2f", "a5c91da7acaa4dde", "716595876650a2a6",
    "28ef495c53a387ad", "42c341d8fa92d832", "ce7cf2722f512771", "e37859f94623f3a7", "381205bb1ab0e012",
    "ae97a10fd434e015", "b4a31508beff4d31", "81396229f0907902", "4d0cf49ee5d4dcca", "5c73336a76d8bf9a",
    "d0a704536ba93e0e", "925958fcd6420cad", "a915c29bc8067318", "952b79f3bc0aa6d4", "f21df2e41d4535f9",
    "87577519048f53a9", "10a56cf5dfcd9adb", "eb75095ccd986cd0", "51a9cb9ecba312e6", "96afadfc2ce666c7",
    "72fe52975a4364ee", "5a1645b276d592a1", "b274cb8ebf87870a", "6f9bb4203de7b381", "eaecb2a30b22a87f",
    "9924a43cc1315724", "bd838d3aafbf8db7", "0b1a2a3265d51aea", "135079a3231ce660", "932b2846e4d70666",
    "e1915f5cb1eca46c", "f325965ca16d629f", "575ff28e60381be5", "724506eb4c328a95",
};

// The key is the bytes 00 to 0f and the message for vector n is the first n bytes of 00 01 02 and
// so on, so one 64-byte buffer serves all 64 cases, from the empty message up to 63 bytes.
TEST(KeyedHash, SipHash24GivesTheAuthorsTestVectors) {
  uint8_t key[16];
  uint8_t message[64];
  for (int i = 0; i < 16; i++) key[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 64; i++) message[i] = static_cast<uint8_t>(i);
  for (size_t n = 0; n < 64; n++) {
    const uint64_t h = KeyedHash::SipHash24(key, message, n);
    char bytes[17];
    // Byte i of the string is (h >> 8i) & 0xff, so the low byte comes first and the string follows
    // the output's byte order, not the integer's. For example, h = 0x...0201 gives a string that
    // starts "0102". Each snprintf writes two digits and a NUL, and the last one ends the string
    // at bytes[16].
    for (int i = 0; i < 8; i++) std::snprintf(bytes + 2 * i, 3, "%02x", static_cast<unsigned>((h >> (8 * i)) & 0xff));
    EXPECT_EQ(std::string(bytes), kVectors[n]) << "message of " << n << " bytes";
  }
}

// The sertype of participant statistics, for the whole test program.
ddsi_sertype* Sertype() {
  // The function-local static is made once, on the first call, and is never freed, so every
  // serdata built in this program shares one participant-statistics sertype.
  static ddsi_sertype* type = MonitoringWireReader::NewSertype(MonitoringTopic::ParticipantStatistics);
  return type;
}

// Wraps the whole vector in a single iovec, so Cyclone sees one contiguous fragment of
// bytes.size() bytes. The vector is taken by non-const reference because iov_base is a non-const
// pointer.
ddsi_serdata* FromBytes(ddsi_serdata_kind kind, std::vector<uint8_t>& bytes) {
  ddsrt_iovec_t iov;
  iov.iov_base = bytes.data();
  iov.iov_len = static_cast<ddsrt_iov_len_t>(bytes.size());
  return ddsi_serdata_from_ser_iov(Sertype(), kind, 1, &iov, bytes.size());
}

// Writes a key at the start of a body (after the 4-byte header) in the
// body's byte order.
void PutKey(std::vector<uint8_t>& bytes, bool big, const VaduzediMonitoring_Guid& key) {
  // Bytes 4 to 15 get the 12-byte prefix and bytes 16 to 19 the entity id, so the body must be at
  // least 20 bytes long. For example, entity id 0x000001c1 is written as 00 00 01 c1 big-endian
  // and as c1 01 00 00 little-endian.
  std::memcpy(bytes.data() + 4, key.prefix, 12);
  for (int i = 0; i < 4; i++)
    bytes[16 + i] = static_cast<uint8_t>(key.entity_id >> (big ? 24 - 8 * i : 8 * i));
}

// One way a key reaches the sertype.
struct Way {
  // Label for SCOPED_TRACE, naming the way that failed.
  std::string what;
  // Returns a new serdata that holds the key. The caller owns the reference and must unref it.
  std::function<ddsi_serdata*(const VaduzediMonitoring_Guid&)> make;
};

// Gives one way for each encoded participant-statistics sample, then one for each byte order of a
// bare serialised key, then the key hash. With four such samples that makes seven ways, as the
// test asserts.
std::vector<Way> Ways() {
  std::vector<Way> ways;
  for (const EncodedSample& s : MonitoringSamples::All()) {
    if (s.topic != MonitoringTopic::ParticipantStatistics) continue;
    // The sample is captured by value and its bytes are copied on each call, so writing the key
    // never changes the shared sample.
    ways.push_back({"a whole sample, " + s.name, [s](const VaduzediMonitoring_Guid& key) {
                      std::vector<uint8_t> bytes = s.bytes;
                      PutKey(bytes, s.big_endian, key);
                      return FromBytes(SDK_DATA, bytes);
                    }});
  }
  for (const bool big : {false, true}) {
    ways.push_back({big ? "a serialised key, big-endian" : "a serialised key, little-endian",
                    [big](const VaduzediMonitoring_Guid& key) {
                      // A 4-byte header plus the 16-byte key, with every other byte left zero.
                      std::vector<uint8_t> bytes(20, 0);
                      bytes[1] = big ? 0x06 : 0x07;  // XCDR2
                      PutKey(bytes, big, key);
                      return FromBytes(SDK_KEY, bytes);
                    }});
  }
  ways.push_back({"a key hash", [](const VaduzediMonitoring_Guid& key) {
                    ddsi_keyhash kh;
                    std::memcpy(kh.value, key.prefix, 12);
                    // The key hash always carries the entity id most significant byte first,
                    // whatever the byte order of the way under test. For example, 0x000001c1
                    // becomes 00 00 01 c1 in value[12..15].
                    for (int i = 0; i < 4; i++) kh.value[12 + i] = static_cast<uint8_t>(key.entity_id >> (24 - 8 * i));
                    return ddsi_serdata_from_keyhash(Sertype(), &kh);
                  }});
  return ways;
}

TEST(MonitoringKeyHash, KeysThatCollideUnderFnvGetHashesOfTheirOwnAndEqualKeysEqualHashes) {
  // More keys than a neighbourhood of Cyclone's instance table holds (32).
  const std::vector<VaduzediMonitoring_Guid> keys = FnvCollisions::Find(41, 7);
  // The rest of the test relies on exactly 41 keys.
  ASSERT_EQ(keys.size(), 41u);
  std::set<std::vector<uint8_t>> distinct;
  for (const auto& k : keys) {
    // Every key must share the first key's FNV-1a hash, so the set really does collide under the
    // unkeyed hash.
    ASSERT_EQ(FnvCollisions::Fnv1a(k), FnvCollisions::Fnv1a(keys[0]));
    // The raw bytes of each key go into a set, so any duplicate would shrink it below 41 and fail
    // the next assertion.
    distinct.insert(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&k),
                                         reinterpret_cast<const uint8_t*>(&k) + sizeof k));
  }
  ASSERT_EQ(distinct.size(), keys.size());

  const std::vector<Way> ways = Ways();
  ASSERT_EQ(ways.size(), 4u + 3u);  // four encodings of the sample, two keys, the key hash
  std::set<uint32_t> hashes;
  for (const auto& key : keys) {
    // The first way's serdata for a key is kept as the reference and unref'd only after all later
    // ways have been compared with it.
    ddsi_serdata* first = nullptr;
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      ddsi_serdata* d = way.make(key);
      ASSERT_NE(d, nullptr);
      VaduzediMonitoring_Guid back;
      // Reading the key back and comparing it bytewise shows that each encoding carries the
      // intended key, not just some key that happens to hash equally.
      ASSERT_TRUE(MonitoringWireReader::SampleKey(d, back));
      EXPECT_EQ(std::memcmp(&back, &key, sizeof key), 0);
      if (first == nullptr) {
        first = d;
        // Only one hash per key enters the set, so its final size counts the distinct hashes
        // across keys.
        hashes.insert(d->hash);
        continue;
      }
      // A later way must equal the reference in both key and hash. Its own reference is dropped at
      // once.
      EXPECT_TRUE(ddsi_serdata_eqkey(first, d));
      EXPECT_EQ(d->hash, first->hash) << "the same key, another hash";
      ddsi_serdata_unref(d);
    }
    ddsi_serdata_unref(first);
  }
  // 41 entries means no two of the colliding keys share a 32-bit hash under the sertype.
  EXPECT_EQ(hashes.size(), keys.size()) << "keys that share an unkeyed hash share the sertype's";
}

}  // namespace
