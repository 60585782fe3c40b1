// Plain Cyclone programs of another process, built from the layer's IDL,
// describe themselves on the monitoring topics in XCDR1 and in XCDR2: the
// monitor reads their records whole through its own decoder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "LoopbackSupport.h"

// Domain 222 is this test's own.
namespace {

using namespace loopback;

class PlainWriterProcess {
 public:
  PlainWriterProcess(int domain, int xcdr) {
    const std::string d = std::to_string(domain), x = std::to_string(xcdr);
    m_pid = fork();
    if (m_pid == 0) {
      execl(VADUZEDI_PLAIN_WRITER, VADUZEDI_PLAIN_WRITER, d.c_str(), x.c_str(), "60", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PlainWriterProcess() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

}  // namespace

TEST(PlainWriterProcess, RecordsInXcdr1AndXcdr2ArriveWhole) {
  constexpr int kDomain = 222;
  CountingWatcher watcher;  // outlives the monitor
  Monitor monitor;
  monitor.Subscribe(&watcher);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  for (int xcdr : {1, 2}) {
    SCOPED_TRACE(xcdr);
    PlainWriterProcess plain(kDomain, xcdr);
    ASSERT_GT(plain.Pid(), 0);
    const std::string name = "plain-xcdr" + std::to_string(xcdr);
    std::shared_ptr<WriterInfo> writer;
    EXPECT_TRUE(WaitUntil([&] {
      auto p = FindPublisher(monitor, name);
      if (!p) return false;
      auto lock = monitor.LockEntities();
      if (p->m_processId != static_cast<uint32_t>(plain.Pid())) return false;
      for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
        auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
        if (w && w->GetTopicName() == "PlainTopic" && w->GetMetaString() == "plain-meta-string" &&
            w->GetPublicationMatchedStatusStatistics().total_count == 3 &&
            watcher.Count("DataWriterStatUpdated", w->m_guid) > 0) {
          writer = w;
          return true;
        }
      }
      return false;
    })) << Describe(monitor, watcher);
    if (writer) {
      auto lock = monitor.LockEntities();
      EXPECT_EQ(writer->GetTypeName(), "VaduzediMonitoring::Guid");
      EXPECT_TRUE(writer->m_fullQos);
    }
  }
}
