// LogSink: where Cyclone's log lines (info, warnings, errors) go in a
// process of the layer. Each kind of message (the place in Cyclone that
// writes it) passes at most a few lines a second to standard error; the
// rest are counted and summarised in one line once a second. Errors get a
// larger allowance than warnings, so that what matters to the operator
// stays visible even while a peer floods the log with refused samples.
#pragma once

#include <dds/dds.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vaduzedi {

class LogSink {
 public:
  using Clock = std::chrono::steady_clock;
  // Lines passed per kind and second.
  static constexpr uint32_t kLinesPerSecond = 3;
  static constexpr uint32_t kErrorLinesPerSecond = 10;
  // Kinds tracked one by one; any beyond share one allowance.
  static constexpr size_t kMaxKinds = 256;

  // Routes Cyclone's log of this process through the layer's sink (once;
  // later calls do nothing).
  static void Install();
  // Writes the summary of the lines held back, when there are any and the
  // last summary is a second old (any thread).
  static void Flush(Clock::time_point now);

  // For tests: a sink writing to `out`.
  explicit LogSink(FILE* out) : m_out(out), m_lastSummary(Clock::now()) {}
  void Write(uint32_t priority, const char* file, uint32_t line, const char* message, size_t size,
             Clock::time_point now);
  void FlushAt(Clock::time_point now);
  uint64_t Suppressed() const;

 private:
  struct Kind {
    Clock::time_point window;
    uint32_t passed = 0;
  };
  static void Callback(void* self, const dds_log_data_t* data);
  static std::string KindKey(const char* file, uint32_t line);

  FILE* m_out;
  mutable std::mutex m_mutex;
  std::unordered_map<std::string, Kind> m_kinds;
  uint64_t m_held = 0;        // held back since the last summary
  uint64_t m_suppressed = 0;  // held back in all
  std::string m_example;      // the first line held back since the last summary
  Clock::time_point m_lastSummary;
};

}  // namespace vaduzedi
