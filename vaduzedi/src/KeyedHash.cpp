#include "KeyedHash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vaduzedi {

namespace {

uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

uint64_t Load64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}

struct SipState {
  uint64_t v0, v1, v2, v3;
  void Rounds(int n) {
    for (int i = 0; i < n; i++) {
      v0 += v1;
      v1 = Rotl(v1, 13);
      v1 ^= v0;
      v0 = Rotl(v0, 32);
      v2 += v3;
      v3 = Rotl(v3, 16);
      v3 ^= v2;
      v0 += v3;
      v3 = Rotl(v3, 21);
      v3 ^= v0;
      v2 += v1;
      v1 = Rotl(v1, 17);
      v1 ^= v2;
      v2 = Rotl(v2, 32);
    }
  }
  void Compress(uint64_t m) {
    v3 ^= m;
    Rounds(2);
    v0 ^= m;
  }
};

// Fills `out` from getrandom, then (where that call is missing or refused)
// from /dev/urandom; true once every byte is filled. Interrupted calls and
// short reads go on where they stopped.
bool ReadRandom(uint8_t* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(out + got, size - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (got == size) return true;
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (got < size) {
    const ssize_t n = read(fd, out + got, size - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return got == size;
}

struct Secret {
  uint8_t key[16];
  Secret() {
    // Without a secret the hash would be one anyone can compute: better
    // no monitor than one that a peer can make exhaust memory.
    if (!ReadRandom(key, sizeof key)) {
      std::fputs("libvaduzedi: no random bytes for the key hash secret\n", stderr);
      std::abort();
    }
  }
};

const Secret& ProcessSecret() {
  static const Secret secret;  // drawn once, by whichever thread comes first
  return secret;
}

}  // namespace

uint64_t KeyedHash::SipHash24(const uint8_t key[16], const void* data, size_t size) {
  const uint64_t k0 = Load64(key);
  const uint64_t k1 = Load64(key + 8);
  SipState s{0x736f6d6570736575ull ^ k0, 0x646f72616e646f6dull ^ k1, 0x6c7967656e657261ull ^ k0,
             0x7465646279746573ull ^ k1};
  const auto* in = static_cast<const uint8_t*>(data);
  const size_t whole = size - size % 8;
  for (size_t i = 0; i < whole; i += 8) s.Compress(Load64(in + i));
  uint64_t last = static_cast<uint64_t>(size) << 56;
  for (size_t i = whole; i < size; i++) last |= static_cast<uint64_t>(in[i]) << (8 * (i - whole));
  s.Compress(last);
  s.v2 ^= 0xff;
  s.Rounds(4);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint32_t KeyedHash::Of(const void* data, size_t size) {
  const uint64_t h = SipHash24(ProcessSecret().key, data, size);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void KeyedHash::Prepare() { (void)ProcessSecret(); }

}  // namespace vaduzedi
