// A byte-copyable record kept compactly: runs of zero bytes (unused name
// and payload space, which is most of a discovery record) are stored as a
// count. Pack and Unpack round-trip exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vaduzedi {

// Zero bytes become a zero followed by the run length (1 to 255); other
// bytes are kept as they are.
inline std::string PackBytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  out.reserve(size / 4);
  for (size_t i = 0; i < size;) {
    if (p[i] != 0) {
      out.push_back(static_cast<char>(p[i++]));
      continue;
    }
    size_t run = 1;
    while (i + run < size && p[i + run] == 0 && run < 255) ++run;
    out.push_back('\0');
    out.push_back(static_cast<char>(run));
    i += run;
  }
  out.shrink_to_fit();
  return out;
}

// Fills `size` bytes from a packed text; bytes the text lacks stay zero.
// False when the text is not a packing of `size` bytes.
inline bool UnpackBytes(const std::string& packed, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  if (size != 0) std::memset(p, 0, size);
  size_t at = 0;
  for (size_t i = 0; i < packed.size(); ++i) {
    const auto b = static_cast<uint8_t>(packed[i]);
    if (b != 0) {
      if (at >= size) return false;
      p[at++] = b;
      continue;
    }
    if (++i >= packed.size()) return false;
    const auto run = static_cast<uint8_t>(packed[i]);
    if (run == 0 || at + run > size) return false;
    at += run;
  }
  return at == size;
}

}  // namespace vaduzedi
