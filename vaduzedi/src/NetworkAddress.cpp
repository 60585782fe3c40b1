/*
 * Returns the first usable IPv4 address in a comma-separated list. Entries are split on ',' and
 * stripped of leading spaces; "localprocess" maps to loopback, and a "udp/" entry is parsed as a
 * dotted quad whose ':' suffix is ignored.
 */
#include "NetworkAddress.h"

#include <cstring>
#include <string>

namespace vaduzedi {

namespace {

// Parses "a.b.c.d" followed by ':' or the end of the entry.
bool ParseDotted(const std::string& text, std::array<uint8_t, 4>& out) {
  size_t pos = 0;
  for (int i = 0; i < 4; i++) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    unsigned value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + unsigned(text[pos] - '0');
      // Each part allows at most three digits and values up to 255, so "256" and "0001" both fail.
      if (++digits > 3 || value > 255) return false;
      pos++;
    }
    out[i] = static_cast<uint8_t>(value);
    if (i < 3) {
      if (pos >= text.size() || text[pos] != '.') return false;
      pos++;
    }
  }
  return pos == text.size() || text[pos] == ':';
}

}  // namespace

std::array<uint8_t, 4> FirstIpv4Address(const char* addresses) {
  std::array<uint8_t, 4> none{0, 0, 0, 0};
  if (!addresses) return none;
  // Reads at most 4096 bytes of the text.
  std::string all(addresses, strnlen(addresses, 4096));
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    while (!entry.empty() && entry.front() == ' ') entry.erase(entry.begin());
    if (entry == "localprocess") return {127, 0, 0, 1};
    static const char kUdp[] = "udp/";
    if (entry.compare(0, sizeof kUdp - 1, kUdp) == 0) {
      std::array<uint8_t, 4> out;
      if (ParseDotted(entry.substr(sizeof kUdp - 1), out)) return out;
    }
    start = end + 1;
  }
  return none;
}

}  // namespace vaduzedi
