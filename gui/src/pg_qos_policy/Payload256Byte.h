// The value of a user data or group data row: up to 256 bytes and the number
// of bytes in use.
#pragma once

#include <cstdint>

struct Payload256Byte {
  uint8_t value[256];
  uint32_t size;  // bytes of value in use; a size above 256 counts as 256
};
