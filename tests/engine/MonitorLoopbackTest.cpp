// The engine on the real middleware, over loopback: a second process (the
// sample publisher) is watched from this one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
#include "DataCaptureManager.h"
#include "LoopbackSupport.h"
#include "Monitor.h"

// Domains 201 to 203 are these tests' own, apart from the layer tests'.
namespace {

using namespace std::chrono_literals;
using namespace loopback;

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

// A domain stopped and watched again while a capture keeps its participant
// alive: the middleware announces everything again, descriptions included,
// and the registry comes back as on the first watch.
TEST(MonitorLoopback, WatchingAgainWithACaptureAliveLearnsEverythingAgain) {
  constexpr int kDomain = 204;
  Monitor monitor;
  CountingWatcher watcher;
  monitor.Subscribe(&watcher);
  Publisher publisher(kDomain, "rewatch");
  DataCaptureManager store;
  std::atomic<int> captured{0};
  store.SetDataReceivedHandler([&](CaptureStorageId) { ++captured; });

  // Everything known: the participant with its process id, its six
  // endpoints with full QoS, the temperature writer's type description.
  auto complete = [&](std::string& meta, std::string& type) {
    auto p = FindPublisher(monitor, "rewatch");
    if (!p) return false;
    auto lock = monitor.LockEntities();
    if (p->m_processId != static_cast<uint32_t>(publisher.Pid())) return false;
    size_t full = 0;
    for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
      if (ep->m_disposed || !ep->m_fullQos) continue;
      ++full;
      if (std::dynamic_pointer_cast<WriterInfo>(ep) && ep->GetTopicName() == "SensorTemperature") {
        meta = ep->GetMetaString();
        type = ep->GetTypeName();
      }
    }
    return full == kPublisherEndpoints.size() && !meta.empty();
  };
  std::string meta, type;
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  ASSERT_TRUE(WaitUntil([&] { return complete(meta, type); })) << Describe(monitor, watcher);

  dds_DataReaderQos qos{};
  dds_DataReaderQos_copy(&qos, dds_DATAREADER_QOS_DEFAULT);
  qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  const CaptureStorageId id = store.StartCapture(kDomain, "SensorTemperature", type, meta, qos);
  dds_DataReaderQos_finalize(&qos);
  ASSERT_NE(id.Value(), 0u);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(monitor.StopMonitoring(kDomain));
    EXPECT_TRUE(monitor.GetEntityList().empty());
    ASSERT_TRUE(monitor.StartMonitoring(kDomain));
    std::string again, againType;
    ASSERT_TRUE(WaitUntil([&] { return complete(again, againType); })) << Describe(monitor, watcher);
    EXPECT_EQ(again, meta);
    auto p = FindPublisher(monitor, "rewatch");
    ASSERT_TRUE(p);
    EXPECT_EQ(watcher.Count("ParticipantDiscovered", p->m_guid), round + 2);
  }
  // The capture ran on throughout.
  const int before = captured.load();
  EXPECT_TRUE(WaitUntil([&] { return captured.load() > before; }));
  store.StopCapture(id);
  monitor.Unsubscribe(&watcher);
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
