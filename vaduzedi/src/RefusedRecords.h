// Counts of the monitoring records the layer refused, process-wide, and the
// rate-limited log line that reports them.
#pragma once

#include <chrono>
#include <cstdint>

namespace vaduzedi {

enum class Refusal {
  Foreign,        // the sending writer does not belong to the described participant
  Oversized,      // a name or the meta string is longer than the bounds allow
  Expired,        // its participant was not discovered within a lease
  Overflow,       // more descriptions waited than the bound allows; the oldest went
  Malformed,      // its bytes were not one whole sample of the topic's type
  UnknownSender,  // the writer that sent it was not (or no longer) known
};

struct RefusedRecordCounts {
  uint64_t foreign = 0;
  uint64_t oversized = 0;
  uint64_t expired = 0;
  uint64_t overflow = 0;
  uint64_t malformed = 0;
  uint64_t unknown_sender = 0;
  uint64_t Total() const { return foreign + oversized + expired + overflow + malformed + unknown_sender; }
};

void CountRefused(Refusal reason);
RefusedRecordCounts RefusedRecords();
// Writes one line on standard error when records were refused since the
// last line and that line is at least a second old (any thread).
void LogRefusedRecords(std::chrono::steady_clock::time_point now);

}  // namespace vaduzedi
