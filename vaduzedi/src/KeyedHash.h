// KeyedHash: the hash the layer gives Cyclone for keys that come from the
// network. Cyclone files received instances in hopscotch tables by that
// hash; a hash anyone can compute lets a peer send keys that all land in one
// neighbourhood, and then the table grows without end. So the hash is
// SipHash-2-4 of the key bytes under a secret of this process, drawn once
// from the kernel's random source: within the process equal keys hash
// alike, and no peer can tell which keys will share a hash.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vaduzedi {

class KeyedHash {
 public:
  // SipHash-2-4 of `size` bytes under a 16-byte key (the first 8 bytes are
  // k0, the rest k1, each little-endian): the 64-bit result as its authors
  // define it.
  static uint64_t SipHash24(const uint8_t key[16], const void* data, size_t size);

  // The 32-bit hash of `size` bytes under the process's secret.
  static uint32_t Of(const void* data, size_t size);

  // Draws the secret now if it is not drawn yet (it is drawn on first use
  // otherwise): lets callers keep a possible wait for the kernel's random
  // source out of Cyclone's receive thread.
  static void Prepare();
};

}  // namespace vaduzedi
