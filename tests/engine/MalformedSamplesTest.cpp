// A plain Cyclone program on the network writes, round after round, a
// payload of an encapsulation the monitoring types never use and then a
// big-endian XCDR2 writer statistics sample of the same size cut 4 bytes
// into a 64-bit member (bytes that Cyclone's own reader of the generated
// type would read past). The monitor keeps running, keeps its records
// right and counts every refused sample.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "LoopbackSupport.h"
#include "RefusedRecords.h"

// Domain 221 is this test's own.
namespace {

using namespace std::chrono_literals;
using namespace loopback;

// Runs the writer: `rounds` pairs, the cut sample ending 4 bytes into the
// 64-bit member at body offset `cut`.
int RunHostileWriter(int domain, int rounds, int cut) {
  const std::string d = std::to_string(domain);
  const std::string r = std::to_string(rounds);
  const std::string c = std::to_string(cut);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(VADUZEDI_HOSTILE_WRITER, VADUZEDI_HOSTILE_WRITER, d.c_str(), r.c_str(), c.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(MalformedSamples, RefusedAndCutSamplesLeaveTheMonitorRunningAndRight) {
  constexpr int kDomain = 221;
  constexpr int kRounds = 300;
  CountingWatcher watcher;  // outlives the monitor, which calls it until it goes
  Monitor monitor;
  monitor.Subscribe(&watcher);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  Publisher publisher(kDomain, "target");
  ASSERT_GT(publisher.Pid(), 0);

  Guid participant{}, writer{};
  uint32_t pid = 0;
  ASSERT_TRUE(WaitUntil([&] {
    auto p = FindPublisher(monitor, "target");
    if (!p) return false;
    auto lock = monitor.LockEntities();
    if (p->m_processId == 0) return false;
    for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
      if (w && w->m_fullQos && watcher.Count("DataWriterStatUpdated", w->m_guid) > 0) {
        participant = p->m_guid;
        writer = w->m_guid;
        pid = p->m_processId;
        return true;
      }
    }
    return false;
  })) << Describe(monitor, watcher);

  const uint64_t before = vaduzedi::RefusedRecords().malformed;
  // The first 64-bit member, one in the middle, the last one.
  for (int cut : {24, 100, 188}) {
    ASSERT_EQ(RunHostileWriter(kDomain, kRounds, cut), 0) << cut;
  }
  // Every sample of every round was refused on arrival.
  EXPECT_TRUE(WaitUntil([&] { return vaduzedi::RefusedRecords().malformed >= before + 3 * 2 * kRounds; }))
      << vaduzedi::RefusedRecords().malformed - before;

  // The monitor still learns: statistics of the target keep coming, its
  // records are as they were.
  const int stats = watcher.Count("DataWriterStatUpdated", writer);
  EXPECT_TRUE(WaitUntil([&] { return watcher.Count("DataWriterStatUpdated", writer) > stats + 1; }));
  {
    auto p = FindPublisher(monitor, "target");
    ASSERT_NE(p, nullptr);
    auto lock = monitor.LockEntities();
    EXPECT_EQ(p->m_guid, participant);
    EXPECT_EQ(p->m_processId, pid);
    EXPECT_FALSE(p->m_disposed);
    auto w = std::dynamic_pointer_cast<WriterInfo>(monitor.FindEntityByGuid(writer));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_fullQos);
    EXPECT_FALSE(w->m_disposed);
  }
  publisher.Stop();
}
