/*
 * Implements the rate-limited sink: Install registers one process sink with Cyclone, and its
 * Callback hands each line to Write. Write keys each line by source file and line and passes it
 * while that kind's one-second window has allowance left; otherwise it counts the line and keeps
 * the first one held as an example. A summary of held lines is written from Write or FlushAt at
 * most once a second, and FlushAt also drops kinds that have been idle for over ten seconds. One
 * mutex guards all of this state, so lines may come from any thread.
 */
#include "LogSink.h"

#include <cinttypes>
#include <cstring>
#include <mutex>

namespace vaduzedi {

constexpr uint32_t LogSink::kLinesPerSecond;
constexpr uint32_t LogSink::kErrorLinesPerSecond;
constexpr size_t LogSink::kMaxKinds;

namespace {

LogSink* g_sink = nullptr;
std::once_flag g_installed;

}  // namespace

void LogSink::Install() {
  std::call_once(g_installed, [] {
    // Never destroyed: Cyclone may log during static destruction.
    g_sink = new LogSink(stderr);
    dds_set_log_sink(&LogSink::Callback, g_sink);
  });
}

// Does nothing until Install has run.
void LogSink::Flush(Clock::time_point now) {
  if (g_sink) g_sink->FlushAt(now);
}

void LogSink::Callback(void* self, const dds_log_data_t* data) {
  if (self == nullptr || data == nullptr || data->message == nullptr) return;
  static_cast<LogSink*>(self)->Write(data->priority, data->file, data->line, data->message, data->size,
                                     Clock::now());
}

std::string LogSink::KindKey(const char* file, uint32_t line) {
  std::string key = file ? file : "?";
  key += ':';
  key += std::to_string(line);
  return key;
}

// Windows are fixed, not sliding: e.g. with an allowance of 3, five warnings from one place within
// half a second write three lines and hold two back, and the count resets for the first line that
// comes a second or more after the window began.
void LogSink::Write(uint32_t priority, const char* file, uint32_t line, const char* message, size_t size,
                    Clock::time_point now) {
  const bool error = (priority & (DDS_LC_ERROR | DDS_LC_FATAL)) != 0;
  const uint32_t allowance = error ? kErrorLinesPerSecond : kLinesPerSecond;
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string key = KindKey(file, line);
  auto it = m_kinds.find(key);
  if (it == m_kinds.end()) {
    // Past kMaxKinds every new kind maps to one "other" entry; emplace returns that entry when it
    // already exists, so all of them share one allowance.
    if (m_kinds.size() >= kMaxKinds) key = "other";
    it = m_kinds.emplace(key, Kind{now, 0}).first;
  }
  Kind& kind = it->second;
  if (now - kind.window >= std::chrono::seconds(1)) {
    kind.window = now;
    kind.passed = 0;
  }
  if (kind.passed < allowance) {
    kind.passed++;
    std::fwrite(message, 1, size, m_out);
    if (size == 0 || message[size - 1] != '\n') std::fputc('\n', m_out);
  } else {
    // The example is cut to 200 bytes so that a huge message cannot bloat the summary.
    if (m_held == 0) m_example.assign(message, size < 200 ? size : 200);
    m_held++;
    m_suppressed++;
  }
  if (m_held > 0 && now - m_lastSummary >= std::chrono::seconds(1)) {
    // Summarise from here too, so that a flood is reported while it lasts.
    while (!m_example.empty() && (m_example.back() == '\n' || m_example.back() == '\r')) m_example.pop_back();
    std::fprintf(m_out, "libvaduzedi: %" PRIu64 " more middleware log lines held back (like: %s)\n", m_held,
                 m_example.c_str());
    m_held = 0;
    m_lastSummary = now;
  }
}

void LogSink::FlushAt(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_held == 0 || now - m_lastSummary < std::chrono::seconds(1)) return;
  while (!m_example.empty() && (m_example.back() == '\n' || m_example.back() == '\r')) m_example.pop_back();
  std::fprintf(m_out, "libvaduzedi: %" PRIu64 " more middleware log lines held back (like: %s)\n", m_held,
               m_example.c_str());
  m_held = 0;
  m_lastSummary = now;
  // Forget kinds quiet for a while, so the table stays small.
  for (auto it = m_kinds.begin(); it != m_kinds.end();)
    it = now - it->second.window > std::chrono::seconds(10) ? m_kinds.erase(it) : std::next(it);
}

uint64_t LogSink::Suppressed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_suppressed;
}

}  // namespace vaduzedi
