/*
 * Keeps six process-wide relaxed atomic counters indexed by Refusal and reads them into a
 * RefusedRecordCounts snapshot. LogRefusedRecords writes a summary line to standard error when the
 * total has changed since the last line, at most once a second after the first.
 */
#include "RefusedRecords.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "LogSink.h"

namespace vaduzedi {

namespace {

// One slot per Refusal value, indexed by the enumerator's integer value; the enum has exactly six.
std::atomic<uint64_t> g_counts[6];
std::mutex g_logMutex;
std::chrono::steady_clock::time_point g_lastLog;
uint64_t g_loggedTotal = 0;

}  // namespace

void CountRefused(Refusal reason) { g_counts[static_cast<int>(reason)].fetch_add(1, std::memory_order_relaxed); }

RefusedRecordCounts RefusedRecords() {
  RefusedRecordCounts c;
  c.foreign = g_counts[static_cast<int>(Refusal::Foreign)].load();
  c.oversized = g_counts[static_cast<int>(Refusal::Oversized)].load();
  c.expired = g_counts[static_cast<int>(Refusal::Expired)].load();
  c.overflow = g_counts[static_cast<int>(Refusal::Overflow)].load();
  c.malformed = g_counts[static_cast<int>(Refusal::Malformed)].load();
  c.unknown_sender = g_counts[static_cast<int>(Refusal::UnknownSender)].load();
  return c;
}

void LogRefusedRecords(std::chrono::steady_clock::time_point now) {
  LogSink::Flush(now);
  const RefusedRecordCounts c = RefusedRecords();
  // With try_to_lock, a thread that finds another one logging skips this round instead of
  // blocking.
  std::unique_lock<std::mutex> lock(g_logMutex, std::try_to_lock);
  if (!lock.owns_lock() || c.Total() == g_loggedTotal) return;
  // The first line is never delayed; later ones need a second since the last, so a change 0.4 s
  // after a line waits for a later call.
  if (g_loggedTotal != 0 && now - g_lastLog < std::chrono::seconds(1)) return;
  std::fprintf(stderr,
               "libvaduzedi: refused %" PRIu64 " monitoring records so far: %" PRIu64
               " not sent by the participant they describe, %" PRIu64 " oversized, %" PRIu64
               " whose participant was never discovered, %" PRIu64 " over the bound of waiting descriptions, %" PRIu64
               " malformed, %" PRIu64 " from a writer no longer known\n",
               c.Total(), c.foreign, c.oversized, c.expired, c.overflow, c.malformed, c.unknown_sender);
  g_loggedTotal = c.Total();
  g_lastLog = now;
}

}  // namespace vaduzedi
