// MonitoringSamples: real serialised samples of the six monitoring types, as
// Cyclone's own CDR writer produces them from the generated types, in XCDR1
// and XCDR2 and both byte orders, with their encapsulation header. Endpoint
// descriptions in XCDR1 carry their optional meta string with a parameter
// header, as XCDR1 encodes optional members.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "MonitoringSample.h"

namespace vaduzedi_test {

struct EncodedSample {
  vaduzedi::MonitoringTopic topic;
  int xcdr;  // 1 or 2
  bool big_endian;
  bool with_meta_string;  // endpoint descriptions only
  std::string name;
  std::vector<uint8_t> bytes;  // header and body
  // Offsets (from the start of bytes) of the length words of its texts and
  // of their terminators.
  std::vector<size_t> text_length_offsets;
  std::vector<size_t> text_end_offsets;
};

// Test names only, in test output.
inline void PrintTo(const EncodedSample& s, std::ostream* os) { *os << s.name; }

class MonitoringSamples {
 public:
  // Every type, XCDR1 and XCDR2, both byte orders; endpoint descriptions
  // with and without a meta string.
  static std::vector<EncodedSample> All();
  // The canonical form of a wire struct of `topic`: its XCDR2 little-endian
  // body as Cyclone writes it. Equal forms mean equal samples.
  static std::vector<uint8_t> Canonical(vaduzedi::MonitoringTopic topic, const void* wire);
};

}  // namespace vaduzedi_test
