// The engine on the real middleware, over loopback: a second process (the
// sample publisher) is watched from this one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "AnyMonitorWatcher.h"
#include "Monitor.h"

// Domains 201 to 203 are these tests' own, apart from the layer tests'.
namespace {

using namespace std::chrono_literals;

class Publisher {
 public:
  Publisher(int domain, std::string const& name) {
    const std::string domainText = std::to_string(domain);
    std::vector<std::string> argv = {VADUZEDI_SAMPLE_PUBLISHER, "--domain", domainText, "--name", name,
                                     "--namespace", "/engine/test", "--rate", "20"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(&a[0]);
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 1);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Publisher() { Stop(); }
  pid_t Pid() const { return m_pid; }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// Counts the watcher operations per Guid.
class CountingWatcher : public AnyMonitorWatcher {
 public:
  int Count(std::string const& op, Guid const& g) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find({op, g});
    return it == m_counts.end() ? 0 : it->second;
  }
  void OnParticipantDiscovered(Guid const& g) override { Add("ParticipantDiscovered", g); }
  void OnDataWriterDiscovered(Guid const& g) override { Add("DataWriterDiscovered", g); }
  void OnDataReaderDiscovered(Guid const& g) override { Add("DataReaderDiscovered", g); }
  void OnParticipantStatUpdated(Guid const& g) override { Add("ParticipantStatUpdated", g); }
  void OnDataWriterStatUpdated(Guid const& g) override { Add("DataWriterStatUpdated", g); }
  void OnDataReaderStatUpdated(Guid const& g) override { Add("DataReaderStatUpdated", g); }
  void OnParticipantDisposed(Guid const& g) override { Add("ParticipantDisposed", g); }
  void OnDataWriterDisposed(Guid const& g) override { Add("DataWriterDisposed", g); }
  void OnDataReaderDisposed(Guid const& g) override { Add("DataReaderDisposed", g); }

 private:
  void Add(std::string const& op, Guid const& g) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[{op, g}];
  }
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, Guid>, int> m_counts;
};

bool WaitUntil(std::function<bool()> const& done, std::chrono::seconds timeout = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

std::string UserDataOf(ParticipantInfo& p) {
  auto const& ud = p.GetQos().user_data;
  return std::string(reinterpret_cast<const char*>(ud.value), ud.size);
}

// The participant record of the publisher with that name, if any.
std::shared_ptr<ParticipantInfo> FindPublisher(Monitor& monitor, std::string const& name) {
  auto lock = monitor.LockEntities();
  for (auto& e : monitor.GetEntityList()) {
    auto p = std::dynamic_pointer_cast<ParticipantInfo>(e);
    if (p && UserDataOf(*p) == "name=" + name + ";namespace=/engine/test;") return p;
  }
  return nullptr;
}

std::vector<std::shared_ptr<EndpointInfo>> EndpointsOf(Monitor& monitor, Guid const& participant) {
  std::vector<std::shared_ptr<EndpointInfo>> out;
  for (auto& e : monitor.GetEntityList()) {
    auto ep = std::dynamic_pointer_cast<EndpointInfo>(e);
    if (ep && ep->m_participantGuid == participant) out.push_back(ep);
  }
  return out;
}

// The registry as text, for failure messages.
std::string Describe(Monitor& monitor, CountingWatcher const& watcher) {
  auto lock = monitor.LockEntities();
  std::string text;
  for (auto& e : monitor.GetEntityList()) {
    text += GuidToStdString(e->m_guid) + (e->m_disposed ? " disposed" : "");
    if (auto p = std::dynamic_pointer_cast<ParticipantInfo>(e)) {
      text += " participant '" + UserDataOf(*p) + "' pid " + std::to_string(p->m_processId) + " memory " +
              std::to_string(p->m_totalMemoryBytes);
    } else if (auto ep = std::dynamic_pointer_cast<EndpointInfo>(e)) {
      const bool writer = std::dynamic_pointer_cast<WriterInfo>(e) != nullptr;
      text += std::string(writer ? " writer '" : " reader '") + ep->GetTopicName() + "' actual '" +
              ep->GetActualTopicName() + "' type '" + ep->GetTypeName() + "'" + (ep->m_fullQos ? " full" : "") +
              " meta " + std::to_string(ep->GetMetaString().size()) + " stats " +
              std::to_string(watcher.Count(writer ? "DataWriterStatUpdated" : "DataReaderStatUpdated", e->m_guid));
    }
    text += "\n";
  }
  return text;
}

struct EndpointKey {
  std::string topic;
  bool writer;
  bool operator<(EndpointKey const& o) const { return std::tie(topic, writer) < std::tie(o.topic, o.writer); }
  bool operator==(EndpointKey const& o) const { return topic == o.topic && writer == o.writer; }
};

const std::set<EndpointKey> kPublisherEndpoints = {{"SensorTemperature", true},
                                                   {"SensorTemperature", false},
                                                   {"RobotCommand", true},
                                                   {"RobotCommand", false},
                                                   {"RobotStatus", true},
                                                   {"RobotStatus", false}};

TEST(MonitorLoopback, WatchingADomainFillsTheRegistryFromAnotherProcess) {
  constexpr int kDomain = 201;
  Monitor monitor;
  CountingWatcher watcher;
  monitor.Subscribe(&watcher);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  Publisher publisher(kDomain, "engine");
  ASSERT_GT(publisher.Pid(), 0);

  // The participant, with its user data and loopback address.
  std::shared_ptr<ParticipantInfo> participant;
  ASSERT_TRUE(WaitUntil([&] { return (participant = FindPublisher(monitor, "engine")) != nullptr; }));
  const Guid pg = participant->m_guid;
  EXPECT_EQ(watcher.Count("ParticipantDiscovered", pg), 1);

  // Its endpoints, discovered and described (full QoS, type
  // description), and the statistics of all of them.
  auto complete = [&] {
    auto lock = monitor.LockEntities();
    std::set<EndpointKey> seen;
    for (auto& ep : EndpointsOf(monitor, pg)) {
      if (ep->m_disposed || !ep->m_fullQos) continue;
      if (watcher.Count(std::dynamic_pointer_cast<WriterInfo>(ep) ? "DataWriterStatUpdated" : "DataReaderStatUpdated",
                        ep->m_guid) == 0)
        continue;
      seen.insert({ep->GetTopicName(), std::dynamic_pointer_cast<WriterInfo>(ep) != nullptr});
    }
    return seen == kPublisherEndpoints && participant->m_processId != 0 && participant->m_totalMemoryBytes != 0;
  };
  ASSERT_TRUE(WaitUntil(complete)) << "the publisher's endpoints, descriptions and statistics did not all arrive:\n"
                                   << Describe(monitor, watcher);
  {
    auto lock = monitor.LockEntities();
    EXPECT_FALSE(participant->m_disposed);
    EXPECT_EQ(participant->m_domainId, kDomain);
    EXPECT_EQ(participant->m_ipAddress, (IpAddress{{127, 0, 0, 1}}));
    EXPECT_EQ(participant->m_processId, static_cast<uint32_t>(publisher.Pid()));
    EXPECT_GT(watcher.Count("ParticipantStatUpdated", pg), 0);
    for (auto& ep : EndpointsOf(monitor, pg)) {
      EXPECT_EQ(ep->GetActualTopicName(), ep->GetTopicName());
      EXPECT_EQ(ep->GetTypeName().rfind("SamplePublisher::", 0), 0u) << ep->GetTypeName();
      if (auto w = std::dynamic_pointer_cast<WriterInfo>(ep)) {
        EXPECT_EQ(watcher.Count("DataWriterDiscovered", w->m_guid), 1);
        if (w->GetTopicName() == "SensorTemperature") {
          EXPECT_EQ(w->m_partitions, std::vector<std::string>{"sensors"});
          EXPECT_EQ(w->GetQos().reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
          EXPECT_EQ(w->GetQos().durability.kind, dds_TRANSIENT_LOCAL_DURABILITY_QOS);
          EXPECT_EQ(w->GetQos().history.depth, 4);
        }
        if (w->GetTopicName() == "RobotStatus") {
          EXPECT_EQ(w->GetQos().ownership.kind, dds_EXCLUSIVE_OWNERSHIP_QOS);
        }
      } else {
        EXPECT_EQ(watcher.Count("DataReaderDiscovered", ep->m_guid), 1);
      }
    }
  }
  ASSERT_TRUE(WaitUntil([&] {
    auto lock = monitor.LockEntities();
    for (auto& ep : EndpointsOf(monitor, pg)) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
      if (w && w->GetTopicName() == "SensorTemperature") return w->GetSentSampleStats().count > 0;
    }
    return false;
  })) << "the writer's sample count never rose";

  // The publisher leaves: its records stay, marked disposed.
  publisher.Stop();
  ASSERT_TRUE(WaitUntil([&] {
    auto lock = monitor.LockEntities();
    if (!participant->m_disposed) return false;
    for (auto& ep : EndpointsOf(monitor, pg)) {
      if (!ep->m_disposed) return false;
    }
    return true;
  })) << "disposal did not reach every record";
  EXPECT_EQ(watcher.Count("ParticipantDisposed", pg), 1);
  {
    auto lock = monitor.LockEntities();
    for (auto& ep : EndpointsOf(monitor, pg)) {
      const bool writer = std::dynamic_pointer_cast<WriterInfo>(ep) != nullptr;
      EXPECT_EQ(watcher.Count(writer ? "DataWriterDisposed" : "DataReaderDisposed", ep->m_guid), 1);
      EXPECT_FALSE(ep->GetTopicName().empty());  // the last full record came with the notice
    }
  }

  // Stopping the domain drops its participant and endpoints.
  ASSERT_TRUE(monitor.StopMonitoring(kDomain));
  EXPECT_EQ(monitor.FindEntityByGuid(pg), nullptr);
  EXPECT_TRUE(EndpointsOf(monitor, pg).empty());
  EXPECT_TRUE(monitor.GetWatchedDomainIdList().empty());
  monitor.Unsubscribe(&watcher);
}

TEST(MonitorLoopback, RestartingADomainLearnsItAgain) {
  constexpr int kDomain = 202;
  Monitor monitor;
  Publisher publisher(kDomain, "again");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(monitor.StartMonitoring(kDomain));
    ASSERT_TRUE(WaitUntil([&] {
      auto p = FindPublisher(monitor, "again");
      auto lock = monitor.LockEntities();
      return p && EndpointsOf(monitor, p->m_guid).size() == kPublisherEndpoints.size();
    })) << "round " << round;
    ASSERT_TRUE(monitor.StopMonitoring(kDomain));
    EXPECT_TRUE(monitor.GetEntityList().empty());
  }
}

// Monitoring listeners that wait for the entity lock while the domain stops:
// removing their listeners must not wait for them.
TEST(MonitorLoopback, StoppingADomainWhileListenersWaitForTheEntityLock) {
  constexpr int kDomain = 203;
  Monitor monitor;
  Publisher publisher(kDomain, "parked");
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  // Another holder keeps the participant, whose deletion waits for running
  // listeners, until after the lock is released.
  auto keep = std::make_unique<ParticipantRef>(ParticipantManager::GetInstance()->GetParticipant(kDomain));
  std::shared_ptr<ParticipantInfo> participant;
  ASSERT_TRUE(WaitUntil([&] {
    participant = FindPublisher(monitor, "parked");
    auto lock = monitor.LockEntities();
    return participant && participant->m_totalMemoryBytes != 0;
  }));
  // Another thread holds the entity lock while statistics arrive (every
  // second) and park on it; the domain is stopped meanwhile.
  std::promise<void> locked;
  std::thread holder([&] {
    auto lock = monitor.LockEntities();
    locked.set_value();
    std::this_thread::sleep_for(2500ms);
  });
  locked.get_future().wait();
  auto stopped = std::async(std::launch::async, [&] { return monitor.StopMonitoring(kDomain); });
  if (stopped.wait_for(60s) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: StopMonitoring waits for a listener that waits for the entity lock\n");
    std::abort();
  }
  holder.join();
  EXPECT_TRUE(stopped.get());
  EXPECT_EQ(monitor.FindEntityByGuid(participant->m_guid), nullptr);
  keep.reset();
}

}  // namespace
