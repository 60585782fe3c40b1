#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

// An IPv4 address: 4 bytes in network order (first octet first).
struct IpAddress {
  uint8_t octets[4] = {};

  bool IsZero() const { return octets[0] == 0 && octets[1] == 0 && octets[2] == 0 && octets[3] == 0; }
  // The 4 bytes read as one little-endian 32-bit number: the last octet
  // weighs most.
  uint32_t LittleEndianValue() const {
    return static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
           static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
  }
};
static_assert(sizeof(IpAddress) == 4, "IpAddress is 4 bytes");

inline bool operator==(IpAddress const& a, IpAddress const& b) { return std::memcmp(&a, &b, 4) == 0; }
inline bool operator!=(IpAddress const& a, IpAddress const& b) { return !(a == b); }
// Ordered by the little-endian value, so 10.0.0.1 < 10.0.0.2 and
// 192.168.1.1 < 10.0.0.2.
inline bool operator<(IpAddress const& a, IpAddress const& b) { return a.LittleEndianValue() < b.LittleEndianValue(); }

namespace std {
template <>
struct hash<IpAddress> {
  size_t operator()(IpAddress const& a) const noexcept { return std::hash<uint32_t>()(a.LittleEndianValue()); }
};
}  // namespace std
