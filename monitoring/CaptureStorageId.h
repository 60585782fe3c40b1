#pragma once

#include <cstdint>
#include <functional>

// Id of one capture in the capture store: issued from 1 upwards, one per
// successful start, never reused. 0 means none (or, as a filter, every
// capture).
class CaptureStorageId {
 public:
  CaptureStorageId() = default;
  explicit CaptureStorageId(uint32_t value) : m_value(value) {}

  uint32_t Value() const { return m_value; }
  bool IsNone() const { return m_value == 0; }

  friend bool operator==(CaptureStorageId a, CaptureStorageId b) { return a.m_value == b.m_value; }
  friend bool operator!=(CaptureStorageId a, CaptureStorageId b) { return a.m_value != b.m_value; }

 private:
  uint32_t m_value = 0;
};

namespace std {
template <>
struct hash<CaptureStorageId> {
  size_t operator()(CaptureStorageId id) const noexcept { return std::hash<uint32_t>()(id.Value()); }
};
}  // namespace std
