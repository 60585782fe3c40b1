// Writes the seed corpus of the monitoring fuzz target: every sample of
// MonitoringSamples (six types, XCDR1 and XCDR2, both byte orders), each as
// one file: a byte naming the topic, then the sample's bytes.
// Usage: write_monitoring_corpus DIR
#include <cstdio>
#include <string>

#include "MonitoringSamples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const auto& s : vaduzedi_test::MonitoringSamples::All()) {
    const std::string path = std::string(argv[1]) + "/" + s.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const unsigned char topic = static_cast<unsigned char>(s.topic);
    std::fwrite(&topic, 1, 1, f);
    std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
