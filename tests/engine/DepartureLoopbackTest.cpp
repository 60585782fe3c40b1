// What a layer application of another process sent before it left reaches
// the registry whole, however soon after its last description it leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSupport.h"
#include "Participant.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"
#include "RefusedRecords.h"

// Domain 226 is this test's own.
namespace {

using namespace std::chrono_literals;
using namespace loopback;

// Runs the leaving writer and waits for its exit; its exit status, or -1.
int RunLeavingWriter(int domain, std::string const& name, const char* when) {
  const std::string d = std::to_string(domain);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(VADUZEDI_LEAVING_WRITER, VADUZEDI_LEAVING_WRITER, d.c_str(), name.c_str(), when, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the monitor's event thread of the domain has drained its
// readers twice more: whatever had arrived is then handed on or refused.
void WaitForTwoDrains(int domain) {
  ParticipantRef ref = ParticipantManager::GetInstance()->GetParticipant(domain);
  _dds_DataReader* reader = ref.GetBuiltinReader("dds_DataWriterDescription");
  ASSERT_NE(reader, nullptr);
  auto* layer =
      static_cast<vaduzedi::Participant*>(dds_Subscriber_get_participant(dds_DataReader_get_subscriber(reader)));
  const uint64_t from = layer->DrainRounds();
  ASSERT_TRUE(WaitUntil([&] { return layer->DrainRounds() >= from + 2; }));
}

// What the registry told of each writer, in order.
class OrderWatcher : public AnyMonitorWatcher {
 public:
  void OnDataWriterDiscovered(Guid const& g) override { Add(g, "discovered"); }
  void OnDataWriterQosChanged(Guid const& g) override { Add(g, "described"); }
  void OnDataWriterDisposed(Guid const& g) override { Add(g, "disposed"); }
  std::vector<std::string> Of(Guid const& g) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_events.find(g);
    return it == m_events.end() ? std::vector<std::string>() : it->second;
  }

 private:
  void Add(Guid const& g, const char* what) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events[g].push_back(what);
  }
  mutable std::mutex m_mutex;
  std::map<Guid, std::vector<std::string>> m_events;
};

struct Case {
  const char* what;
  const char* when;  // the leaving writer's moment of deletion
};

TEST(DepartureLoopback, EverythingSentBeforeLeavingIsApplied) {
  constexpr int kDomain = 226;
  constexpr int kRounds = 3;
  CountingWatcher watcher;  // outlives the monitor
  OrderWatcher order;
  Monitor monitor;
  monitor.Subscribe(&watcher);
  monitor.Subscribe(&order);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));

  const Case cases[] = {
      {"deleted within a millisecond of its description", "written"},
      {"deleted once its description is acknowledged", "acknowledged"},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      const std::string name = std::string("leaving-") + c.when + "-" + std::to_string(round);
      const uint64_t refusedBefore = vaduzedi::RefusedRecords().Total();
      ASSERT_EQ(RunLeavingWriter(kDomain, name, c.when), 0);

      // The participant is gone; its writer's record holds the full QoS of
      // its description and is disposed.
      std::shared_ptr<WriterInfo> writer;
      const bool complete = WaitUntil([&] {
        auto p = FindPublisher(monitor, name);
        if (!p) return false;
        auto lock = monitor.LockEntities();
        if (!p->m_disposed || p->m_processId == 0) return false;
        for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
          auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
          if (w && w->GetTopicName() == "LeavingTopic" && w->m_fullQos && w->m_disposed) writer = w;
        }
        return writer != nullptr;
      });
      ASSERT_TRUE(complete) << Describe(monitor, watcher);
      WaitForTwoDrains(kDomain);
      {
        auto lock = monitor.LockEntities();
        EXPECT_EQ(writer->GetQos().history.kind, dds_KEEP_LAST_HISTORY_QOS);
        EXPECT_EQ(writer->GetQos().history.depth, 7);
        EXPECT_EQ(writer->GetQos().resource_limits.max_samples, 70);
        EXPECT_EQ(writer->GetQos().reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
        EXPECT_TRUE(writer->m_disposed);
      }
      // Its description applied once, and the departure told last. Cyclone
      // hands discovery and data on through queues of their own: a
      // description that is still in its data queue when the departure is
      // taken is applied after the departure, to the disposed record, and is
      // neither refused nor lost. One that comes before discovery announced
      // the writer makes the record (told as discovered, not described).
      // Under load Cyclone may also announce the writer again after its
      // deletion and drop it once more with its participant.
      const std::vector<std::string> events = order.Of(writer->m_guid);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.front(), "discovered");
      EXPECT_LE(std::count(events.begin(), events.end(), "described"), 1) << ::testing::PrintToString(events);
      std::vector<std::string> lifetime;
      std::copy_if(events.begin(), events.end(), std::back_inserter(lifetime),
                   [](std::string const& e) { return e != "described"; });
      ASSERT_FALSE(lifetime.empty());
      EXPECT_EQ(lifetime.back(), "disposed") << ::testing::PrintToString(events);
      EXPECT_EQ(vaduzedi::RefusedRecords().Total(), refusedBefore) << "records of the leaving writer were refused";
    }
  }
  monitor.Unsubscribe(&watcher);
  monitor.Unsubscribe(&order);
}

}  // namespace
