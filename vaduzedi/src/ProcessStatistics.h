// ProcessStatistics: CPU time and memory of this process, from /proc.
#pragma once

#include <cstdint>

namespace vaduzedi {

class ProcessStatistics {
 public:
  struct Sample {
    int64_t user_cpu_ns = 0;
    int64_t kernel_cpu_ns = 0;
    uint64_t resident_bytes = 0;
    uint64_t virtual_bytes = 0;
  };
  // Reads /proc/self/stat; false (and zeros) when it cannot be read.
  static bool Read(Sample& out);
  // Parses the text of a /proc/<pid>/stat file.
  static bool Parse(const char* text, Sample& out);
};

}  // namespace vaduzedi
