// GUID conversions between Cyclone's wire-order dds_guid_t and the API's
// dds_Guid_t (wire-order prefix, host-order entity id), and hashing.
#pragma once

#include <dds/dds.h>

#include <cstring>
#include <functional>

#include "vaduzedi.h"

namespace vaduzedi {

inline dds_Guid_t GuidFromCyclone(const dds_guid_t& g) {
  dds_Guid_t out;
  std::memcpy(out.prefix, g.v, 12);
  out.entity_id = (uint32_t(g.v[12]) << 24) | (uint32_t(g.v[13]) << 16) | (uint32_t(g.v[14]) << 8) | g.v[15];
  return out;
}

// The participant GUID of an entity: its prefix with entity id 0.
inline dds_Guid_t ParticipantKey(const dds_Guid_t& g) {
  dds_Guid_t out = g;
  out.entity_id = 0;
  return out;
}

inline bool SamePrefix(const dds_Guid_t& a, const dds_Guid_t& b) {
  return std::memcmp(a.prefix, b.prefix, 12) == 0;
}

struct GuidEqual {
  bool operator()(const dds_Guid_t& a, const dds_Guid_t& b) const {
    return SamePrefix(a, b) && a.entity_id == b.entity_id;
  }
};

struct GuidHash {
  size_t operator()(const dds_Guid_t& g) const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : g.prefix) h = (h ^ b) * 1099511628211ull;
    h = (h ^ g.entity_id) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

}  // namespace vaduzedi
