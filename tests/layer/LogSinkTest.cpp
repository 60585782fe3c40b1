// The layer's sink for Cyclone's log: a few lines a second per kind of
// message, the rest counted and summarised once a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LogSink.h"

using vaduzedi::LogSink;

namespace {

std::string Contents(FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST(LogSink, EachKindPassesAFewLinesASecondAndTheRestIsSummarised) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  LogSink sink(out);
  const auto t0 = LogSink::Clock::now();
  const std::string warning = "deserialization failed\n";
  const std::string other = "another warning\n";
  const std::string error = "failed to bind\n";
  // One second of a flood from one place, a few lines from another, and
  // errors from a third.
  for (int i = 0; i < 1000; i++) {
    const auto now = t0 + std::chrono::microseconds(i * 900);
    sink.Write(DDS_LC_WARNING, "q_receive.c", 100, warning.data(), warning.size(), now);
    if (i % 100 == 0) sink.Write(DDS_LC_WARNING, "q_xmsg.c", 7, other.data(), other.size(), now);
    if (i % 50 == 0) sink.Write(DDS_LC_ERROR, "ddsi_udp.c", 9, error.data(), error.size(), now);
  }
  std::string text = Contents(out);
  EXPECT_EQ(Count(text, warning), LogSink::kLinesPerSecond);
  EXPECT_EQ(Count(text, other), LogSink::kLinesPerSecond);
  EXPECT_EQ(Count(text, error), LogSink::kErrorLinesPerSecond);
  const uint64_t held = (1000 - LogSink::kLinesPerSecond) + (10 - LogSink::kLinesPerSecond) +
                        (20 - LogSink::kErrorLinesPerSecond);
  EXPECT_EQ(sink.Suppressed(), held);
  EXPECT_EQ(Count(text, "held back"), 0u);

  // A second later: the summary, once, and each kind passes again.
  sink.FlushAt(t0 + std::chrono::milliseconds(1100));
  sink.FlushAt(t0 + std::chrono::milliseconds(1200));
  sink.Write(DDS_LC_WARNING, "q_receive.c", 100, warning.data(), warning.size(), t0 + std::chrono::milliseconds(1300));
  text = Contents(out);
  EXPECT_EQ(Count(text, "libvaduzedi: " + std::to_string(held) + " more middleware log lines held back"), 1u);
  EXPECT_EQ(Count(text, "held back"), 1u);
  EXPECT_EQ(Count(text, warning), LogSink::kLinesPerSecond + 1);
  std::fclose(out);
}
