// The type model that decoding and rendering of serialised samples work on:
// one node per data type, built from a type's XTypes description.
#ifndef VADUZEDI_CDRTYPE_H
#define VADUZEDI_CDRTYPE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vaduzedi {

enum class CdrKind {
  Boolean,
  Byte,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float32,
  Float64,
  Float128,
  Char8,
  Char16,
  String8,
  String16,
  Enum,
  Bitmask,
  Struct,
  Union,
  Sequence,
  Array
};

enum class CdrExtensibility { Final, Appendable, Mutable };

struct CdrType;

// A member of a struct or a union.
struct CdrMember {
  std::string name;
  uint32_t id = 0;
  bool key = false;
  bool optional = false;
  bool isDefault = false;          // union: the default branch
  std::vector<int32_t> labels;     // union: the case labels
  const CdrType* type = nullptr;
};

struct CdrType {
  CdrKind kind = CdrKind::Int32;
  std::string name;                          // structs, unions, enums, bitmasks
  CdrExtensibility extensibility = CdrExtensibility::Final;
  const CdrType* base = nullptr;             // struct: base type
  std::vector<CdrMember> members;            // struct and union members
  const CdrType* discriminator = nullptr;    // union
  const CdrType* element = nullptr;          // sequence and array
  uint32_t bound = 0;                        // sequence and string bound, 0 = unbounded
  std::vector<uint32_t> dimensions;          // array
  std::vector<std::pair<int64_t, std::string>> literals; // enum values, bitmask positions
  uint16_t bitBound = 32;                    // enum and bitmask
  bool resolved = false;                     // set once the node is filled

  // Primitives and enums/bitmasks: encoded without a length header.
  bool IsPrimitive() const;
  // Size in bytes of a primitive, enum or bitmask (0 for other kinds).
  uint32_t PrimitiveSize() const;
  // Total number of elements of an array.
  uint64_t ArrayLength() const;
};

}  // namespace vaduzedi

#endif
