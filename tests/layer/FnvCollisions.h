// FnvCollisions: monitoring keys that all share one 32-bit FNV-1a hash (over
// the GUID prefix, then the entity id low byte first), as anyone can compute
// them: a meet in the middle over the last four bytes of the prefix. Each key
// names a participant (entity id 0x1c1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Monitoring.h"

namespace vaduzedi_test {

class FnvCollisions {
 public:
  // The 32-bit FNV-1a of a key, in the byte order above.
  static uint32_t Fnv1a(const VaduzediMonitoring_Guid& key);
  // `count` distinct participant keys with one and the same Fnv1a; `seed`
  // picks which.
  static std::vector<VaduzediMonitoring_Guid> Find(size_t count, uint32_t seed);
};

}  // namespace vaduzedi_test
