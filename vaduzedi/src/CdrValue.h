// A decoded sample: a tree of values that follows the type model.
#ifndef VADUZEDI_CDRVALUE_H
#define VADUZEDI_CDRVALUE_H

#include <cstdint>
#include <string>
#include <vector>

struct cdr_meta;

namespace vaduzedi {

struct CdrType;

struct CdrValue {
  const CdrType* type = nullptr;
  bool present = true;          // false for an absent optional member
  uint64_t bits = 0;            // integers, booleans, characters, enums, bitmasks (signed ones sign-extended)
  double real = 0.0;            // float32 and float64
  std::string text;             // strings as UTF-8; float128 as its 16 raw bytes
  std::vector<CdrValue> items;  // struct members, union branch, sequence and array elements
  uint64_t count = 0;           // sequences and arrays: number of elements (items keeps the first ones)
  int32_t branch = -1;          // union: index of the selected member, -1 for none
};

// What dds_TypeSupport_deserialize hands out.
struct CdrSample {
  const cdr_meta* meta = nullptr;
  CdrValue root;
};

}  // namespace vaduzedi

#endif
