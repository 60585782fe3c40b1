// Kind fields of QoS records come from the network and may hold values that
// their enumeration does not list. They are read and written through their
// 32-bit representation, never loaded as enumeration values.
#pragma once

#include <cstdint>
#include <cstring>

template <typename Kind>
long KindToLong(const Kind& kind) {
  static_assert(sizeof(Kind) == sizeof(int32_t), "kinds are 32-bit");
  int32_t raw;
  std::memcpy(&raw, &kind, sizeof raw);
  return raw;
}

template <typename Kind>
void SetKindFromLong(Kind& kind, long value) {
  static_assert(sizeof(Kind) == sizeof(int32_t), "kinds are 32-bit");
  const auto raw = static_cast<int32_t>(value);
  std::memcpy(&kind, &raw, sizeof raw);
}
