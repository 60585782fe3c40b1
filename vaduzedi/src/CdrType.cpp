/*
 * Answers size and shape questions about one type node for decoding. PrimitiveSize gives the
 * encoded width of each fixed-size kind, and IsPrimitive and the enum widths build on it.
 */
#include "CdrType.h"

namespace vaduzedi {

bool CdrType::IsPrimitive() const { return PrimitiveSize() != 0; }

uint32_t CdrType::PrimitiveSize() const {
  switch (kind) {
    case CdrKind::Boolean:
    case CdrKind::Byte:
    case CdrKind::Int8:
    case CdrKind::UInt8:
    case CdrKind::Char8:
      return 1;
    case CdrKind::Int16:
    case CdrKind::UInt16:
    case CdrKind::Char16:
      return 2;
    case CdrKind::Int32:
    case CdrKind::UInt32:
    case CdrKind::Float32:
      return 4;
    case CdrKind::Int64:
    case CdrKind::UInt64:
    case CdrKind::Float64:
      return 8;
    case CdrKind::Float128:
      return 16;
    case CdrKind::Enum:
    case CdrKind::Bitmask:
      // The width is the smallest that holds bitBound bits: bitBound 12 gives 2 bytes and 33 gives
      // 8.
      return bitBound <= 8 ? 1 : bitBound <= 16 ? 2 : bitBound <= 32 ? 4 : 8;
    default:
      return 0;
  }
}

uint64_t CdrType::ArrayLength() const {
  uint64_t n = 1;
  // The product of all dimensions, so {2,3} gives 6; with no dimensions the result is 1.
  for (uint32_t d : dimensions) n *= d;
  return n;
}

}  // namespace vaduzedi
