// An application not built on the layer (Cyclone's ddsperf) is discovered,
// with its writer, and reported gone when it stops.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"

using namespace layertest;

// Needs /usr/bin/ddsperf and the loopback Cyclone URI. The Recorder on domain 12 must report
// ddsperf's writer, its participant with a 127.x.x.1 address, and its departure.
TEST(Ddsperf, IsDiscovered) {
  constexpr int d = 12;
  Recorder rec(d);
  ASSERT_NE(rec.Participant(), nullptr);
  // Publishes at 10 Hz on domain d and runs for at most 120 seconds, so it ends even if Stop is
  // never reached.
  ChildProcess perf({"/usr/bin/ddsperf", "-i", std::to_string(d), "-D", "120", "pub", "10Hz"},
                    {"CYCLONEDDS_URI=" + LoopbackCycloneUri()});
  ASSERT_GT(perf.Pid(), 0);
  ASSERT_TRUE(rec.WaitFor([](const Recorder& r) {
    for (const auto& e : r.endpoints)
      if (e.writer && !e.gone && e.topic.rfind("DDSPerf", 0) == 0) return true;
    return false;
  }));
  std::string prefix;
  {
    std::lock_guard<std::mutex> lock(rec.mutex);
    for (const auto& e : rec.endpoints)
      if (e.writer && e.topic.rfind("DDSPerf", 0) == 0) prefix = e.guid.substr(0, 24);
    bool found = false;
    for (const auto& p : rec.participants) {
      if (p.prefix != prefix) continue;
      found = true;
      EXPECT_TRUE(p.record_ok);
      EXPECT_EQ(p.ipv4[0], 127);
      EXPECT_EQ(p.ipv4[3], 1);
    }
    EXPECT_TRUE(found) << "ddsperf's participant was not reported";
  }
  // Signal 2 stops ddsperf, after which its participant must be reported gone.
  perf.Stop(2 /* SIGINT */);
  EXPECT_TRUE(rec.WaitFor([&](const Recorder& r) {
    for (const auto& p : r.participants)
      if (p.gone && p.prefix == prefix) return true;
    return false;
  }));
}
