#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Key of a registry record: the RTPS GUID prefix of the entity's participant
// in wire order, then the entity id as a host-order 32-bit value whose low
// byte is the RTPS entity kind. A participant has entity id 0.
struct Guid {
  uint8_t prefix[12] = {};
  uint32_t entityId = 0;

  // The Guid of the participant that owns this entity (entity id 0).
  Guid ParticipantGuid() const {
    Guid g = *this;
    g.entityId = 0;
    return g;
  }
  // User-defined entities have the two top bits of the kind byte clear;
  // built-in (0xC0) and vendor-specific (0x40) entities have them set.
  bool IsUserDefined() const { return (entityId & 0xC0u) == 0; }
};
static_assert(sizeof(Guid) == 16, "Guid is 16 bytes");

inline bool operator==(Guid const& a, Guid const& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }
inline bool operator!=(Guid const& a, Guid const& b) { return !(a == b); }
// Ordering compares the 16 stored bytes as unsigned bytes, first to last.
inline bool operator<(Guid const& a, Guid const& b) { return std::memcmp(&a, &b, sizeof(Guid)) < 0; }

namespace std {
template <>
struct hash<Guid> {
  size_t operator()(Guid const& g) const noexcept {
    // FNV-1a over all 16 bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(&g);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(Guid); ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};
}  // namespace std

// The texts of a Guid, for code without the toolkit (GuidText.h gives the
// wxString forms GuidToStr and GuidPrefixToStr).
// 35 characters: prefix bytes 0-3, 4-7, 8-11 in upper-case hex joined by
// "-", then "-" and the entity id as eight upper-case hex digits.
std::string GuidToStdString(Guid const& guid);
// 26 characters: the three prefix groups only.
std::string GuidPrefixToStdString(Guid const& guid);
