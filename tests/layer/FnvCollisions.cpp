#include "FnvCollisions.h"

#include <random>
#include <unordered_map>

namespace vaduzedi_test {

namespace {

constexpr uint32_t kBasis = 2166136261u;
constexpr uint32_t kPrime = 16777619u;
constexpr uint32_t kParticipant = 0x1c1;

uint32_t Step(uint32_t h, uint8_t b) { return (h ^ b) * kPrime; }

// The inverse of kPrime modulo 2^32 (Newton's iteration; an odd number is
// its own inverse modulo 8).
uint32_t InversePrime() {
  uint32_t x = kPrime;
  for (int i = 0; i < 5; i++) x *= 2u - kPrime * x;
  return x;
}

}  // namespace

uint32_t FnvCollisions::Fnv1a(const VaduzediMonitoring_Guid& key) {
  uint32_t h = kBasis;
  for (uint8_t b : key.prefix) h = Step(h, b);
  for (int i = 0; i < 4; i++) h = Step(h, static_cast<uint8_t>(key.entity_id >> (8 * i)));
  return h;
}

std::vector<VaduzediMonitoring_Guid> FnvCollisions::Find(size_t count, uint32_t seed) {
  const uint32_t inverse = InversePrime();
  auto back = [inverse](uint32_t h, uint8_t b) { return (h * inverse) ^ b; };
  std::mt19937 random(seed);
  const uint32_t target = static_cast<uint32_t>(random());
  // The state every key must reach after its prefix: the target taken back
  // through the entity id.
  uint32_t afterPrefix = target;
  for (int i = 3; i >= 0; i--) afterPrefix = back(afterPrefix, static_cast<uint8_t>(kParticipant >> (8 * i)));

  std::vector<VaduzediMonitoring_Guid> keys;
  std::unordered_map<uint32_t, uint16_t> middle;  // state after prefix byte 9 -> bytes 8 and 9
  middle.reserve(1 << 16);
  while (keys.size() < count) {
    // Random first eight bytes; then forward over bytes 8 and 9, backward
    // over bytes 11 and 10, and wherever the two meet, a key.
    VaduzediMonitoring_Guid key{};
    key.entity_id = kParticipant;
    uint32_t h = kBasis;
    for (int i = 0; i < 8; i++) {
      key.prefix[i] = static_cast<uint8_t>(random());
      h = Step(h, key.prefix[i]);
    }
    middle.clear();
    for (uint32_t b = 0; b < (1u << 16); b++)
      middle[Step(Step(h, static_cast<uint8_t>(b >> 8)), static_cast<uint8_t>(b))] = static_cast<uint16_t>(b);
    for (uint32_t b = 0; b < (1u << 16) && keys.size() < count; b++) {
      const auto found = middle.find(back(back(afterPrefix, static_cast<uint8_t>(b >> 8)), static_cast<uint8_t>(b)));
      if (found == middle.end()) continue;
      key.prefix[8] = static_cast<uint8_t>(found->second >> 8);
      key.prefix[9] = static_cast<uint8_t>(found->second);
      key.prefix[10] = static_cast<uint8_t>(b);
      key.prefix[11] = static_cast<uint8_t>(b >> 8);
      keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace vaduzedi_test
