#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "EngineChecks.h"
#include "EngineTestSupport.h"

namespace {

using namespace std::chrono_literals;

const char* const kAttachOrder[] = {"dds_DomainParticipantDescription",   "dds_DataWriterDescription",
                                    "dds_DataReaderDescription",          "dds_DataWriterEntityStatistics",
                                    "dds_DataReaderEntityStatistics",     "dds_DomainParticipantEntityStatistics"};

class MonitorDomainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    monitor = std::make_unique<Monitor>();
  }
  void TearDown() override {
    monitor.reset();
    fake::Reset();
  }
  std::unique_ptr<Monitor> monitor;
};

TEST_F(MonitorDomainTest, StartMonitoringAcceptsDomainIdsUpTo232Once) {
  const std::pair<int, bool> cases[] = {{0, true}, {232, true}, {233, false}, {-1, false}, {1000, false}};
  std::vector<int> expected;
  for (auto [domainId, accepted] : cases) {
    EXPECT_EQ(monitor->StartMonitoring(domainId), accepted) << domainId;
    if (accepted) expected.push_back(domainId);
    EXPECT_EQ(monitor->GetWatchedDomainIdList(), expected) << domainId;
  }
  fake::ClearLog();
  EXPECT_TRUE(monitor->StartMonitoring(232));  // already watched: no middleware call
  EXPECT_TRUE(fake::Log().empty());
  EXPECT_EQ(monitor->GetWatchedDomainIdList(), expected);
}

TEST_F(MonitorDomainTest, ARefusedParticipantIsReportedAndTheDomainIsNotAdded) {
  fake::SetFailCreateParticipant(true);
  EXPECT_FALSE(monitor->StartMonitoring(4));
  EXPECT_TRUE(monitor->GetWatchedDomainIdList().empty());
  EXPECT_TRUE(fake::LogWith("set_participant_context").empty());
  fake::SetFailCreateParticipant(false);
  EXPECT_TRUE(monitor->StartMonitoring(4));  // the next request tries again
  EXPECT_EQ(monitor->GetWatchedDomainIdList(), std::vector<int>{4});
}

TEST_F(MonitorDomainTest, ListenersAreAttachedWithContextFirstAndRemovedOnStop) {
  ASSERT_TRUE(monitor->StartMonitoring(2));
  std::vector<std::string> expected;
  for (const char* name : kAttachOrder) {
    expected.push_back(std::string("set_listener_context ") + name + " monitor");
    expected.push_back(std::string("set_listener ") + name + " set 0x400");
  }
  EXPECT_EQ(fake::LogWith("set_listener"), expected);
  // Nothing is taken on the starting thread: the middleware's notifications
  // stay the one taker of each reader.
  EXPECT_TRUE(fake::LogWith("take ").empty());
  _dds_DomainParticipant* p = fake::ParticipantOf(2);
  for (const char* name : kAttachOrder) {
    EXPECT_TRUE(fake::HasListener(fake::BuiltinReader(p, name))) << name;
    EXPECT_EQ(fake::ListenerContext(fake::BuiltinReader(p, name)), monitor.get()) << name;
  }

  fake::ClearLog();
  ASSERT_TRUE(monitor->StopMonitoring(2));
  expected.clear();
  for (const char* name : kAttachOrder) {
    expected.push_back(std::string("set_listener_context ") + name + " null");
    expected.push_back(std::string("set_listener ") + name + " null 0x0");
  }
  EXPECT_EQ(fake::LogWith("set_listener"), expected);
  EXPECT_TRUE(fake::IsDeleted(p));  // the monitor held the last handle
  EXPECT_FALSE(monitor->StopMonitoring(2));
}

TEST_F(MonitorDomainTest, AMissingMonitoringReaderIsSkipped) {
  fake::SetMissingReaders({"dds_DataReaderDescription", "dds_DomainParticipantEntityStatistics"});
  ASSERT_TRUE(monitor->StartMonitoring(3));
  std::vector<std::string> attached;
  for (auto& entry : fake::LogWith("set_listener ")) attached.push_back(entry);
  EXPECT_EQ(attached, (std::vector<std::string>{"set_listener dds_DomainParticipantDescription set 0x400",
                                                "set_listener dds_DataWriterDescription set 0x400",
                                                "set_listener dds_DataWriterEntityStatistics set 0x400",
                                                "set_listener dds_DataReaderEntityStatistics set 0x400"}));
}

TEST_F(MonitorDomainTest, StopMonitoringDropsEveryRecordOfTheDomainOrphansIncluded) {
  ASSERT_TRUE(monitor->StartMonitoring(3));
  ASSERT_TRUE(monitor->StartMonitoring(7));
  _dds_DomainParticipant* p3 = fake::ParticipantOf(3);
  _dds_DomainParticipant* p7 = fake::ParticipantOf(7);
  RecordingWatcher watcher;
  monitor->Subscribe(&watcher);

  const Guid a = MakeGuid(0x30), b = MakeGuid(0x70);
  EndpointData early, writerB, orphan;
  FillEndpoint(early, MakeGuid(0x30, 0x102), "T", "X");  // before its participant
  FillEndpoint(writerB, MakeGuid(0x70, 0x107), "T", "X");
  FillEndpoint(orphan, MakeGuid(0x90, 0x104), "T", "X");  // its participant never discovered
  EndpointData orphan7;
  FillEndpoint(orphan7, MakeGuid(0xA0, 0x104), "T", "X");  // an orphan of the domain that stays watched
  monitor->OnRemotePublicationChanged(p3, early.publication, 1);
  monitor->OnRemoteParticipantChanged(p3, ParticipantData(a), 0);
  monitor->OnRemoteParticipantChanged(p7, ParticipantData(b), 0);
  monitor->OnRemoveSubscriptionChanged(p7, writerB.subscription, 1);
  monitor->OnRemotePublicationChanged(p3, orphan.publication, 1);
  monitor->OnRemotePublicationChanged(p7, orphan7.publication, 1);
  // An endpoint known only from its description, of a participant that
  // was never discovered.
  DDSMonitoring_DataReaderDescription described{};
  const Guid describedGuid = MakeGuid(0xB0, 0x107);
  std::memcpy(&described.guid, &describedGuid, sizeof describedGuid);
  monitor->DataProcess(3, described);
  ASSERT_EQ(monitor->GetEntityList().size(), 7u);
  watcher.Clear();

  ASSERT_TRUE(monitor->StopMonitoring(3));
  std::vector<Guid> left;
  for (auto& e : monitor->GetEntityList()) left.push_back(e->m_guid);
  EXPECT_EQ(left, (std::vector<Guid>{b, MakeGuid(0x70, 0x107), MakeGuid(0xA0, 0x104)}));
  EXPECT_EQ(monitor->FindEntityByGuid(a), nullptr);
  EXPECT_TRUE(watcher.Calls().empty());
  EXPECT_EQ(monitor->GetWatchedDomainIdList(), std::vector<int>{7});
  EXPECT_TRUE(fake::IsDeleted(p3));
  EXPECT_FALSE(fake::IsDeleted(p7));
  ASSERT_TRUE(monitor->StopMonitoring(7));
  EXPECT_TRUE(monitor->GetEntityList().empty()) << "nothing is left once the only watched domain stops";
  monitor->Unsubscribe(&watcher);
}

TEST_F(MonitorDomainTest, DiscoveryAfterStopReachesNothing) {
  ASSERT_TRUE(monitor->StartMonitoring(5));
  // Another holder keeps the participant alive after the monitor stops.
  ParticipantRef keep = ParticipantManager::GetInstance()->GetParticipant(5);
  _dds_DomainParticipant* p = fake::ParticipantOf(5);
  ASSERT_TRUE(monitor->StopMonitoring(5));
  EndpointData data;
  FillEndpoint(data, MakeGuid(0x50, 0x102), "T", "X");
  fake::FireParticipant(p, ParticipantData(MakeGuid(0x50)), LoopbackHandle());
  fake::FirePublication(p, data.publication, 1);
  // A callback already running when the domain stopped adds nothing either.
  monitor->OnRemotePublicationChanged(p, data.publication, 1);
  EXPECT_TRUE(monitor->GetEntityList().empty());
}

// Runs `body` on this thread; aborts the test program when it has not
// returned after `limit` (a deadlock cannot be failed in any other way).
template <class Body>
void WithinOrAbort(std::chrono::seconds limit, const char* what, Body body) {
  std::promise<void> finished;
  std::thread watchdog([&, future = finished.get_future()]() mutable {
    if (future.wait_for(limit) != std::future_status::ready) {
      std::fprintf(stderr, "deadlock: %s\n", what);
      std::abort();
    }
  });
  body();
  finished.set_value();
  watchdog.join();
}

// A monitoring listener that is already running when StopMonitoring takes
// the entity lock parks on that lock. StopMonitoring must neither wait for
// it while it holds the lock (listener removal does not wait) nor delete the
// participant under the lock (deletion waits for listener calls in flight).
TEST_F(MonitorDomainTest, StopMonitoringDoesNotWaitForAListenerParkedOnTheEntityLock) {
  ASSERT_TRUE(monitor->StartMonitoring(6));
  _dds_DomainParticipant* p6 = fake::ParticipantOf(6);
  _dds_DataReader* reader = fake::BuiltinReader(p6, "dds_DataWriterDescription");
  DDSMonitoring_DataWriterDescription description{};
  Guid writer = MakeGuid(0x60, 0x102);
  std::memcpy(&description.guid, &writer, sizeof writer);
  fake::Push(reader, description);

  // Inside StopMonitoring, under its entity lock, just before the listener
  // context goes: the middleware starts the listener, which takes the
  // sample and parks on the entity lock.
  std::thread middleware;
  fake::SetReaderContextHook([&](_dds_DataReader* r, void* context) {
    if (r != reader || context != nullptr || middleware.joinable()) return;
    middleware = std::thread([&] { fake::Notify(reader); });
    while (fake::QueuedSamples(reader) != 0) std::this_thread::yield();
    std::this_thread::sleep_for(50ms);
  });
  WithinOrAbort(10s, "StopMonitoring waited for a listener parked on the entity lock",
                [&] { EXPECT_TRUE(monitor->StopMonitoring(6)); });
  fake::SetReaderContextHook(nullptr);
  ASSERT_TRUE(middleware.joinable());
  middleware.join();
  EXPECT_TRUE(fake::IsDeleted(p6));
  // The description of a domain that is no longer watched added nothing.
  EXPECT_EQ(monitor->FindEntityByGuid(writer), nullptr);
}

// Holding a read lock across StopMonitoring would hang on the middleware
// (the participant's deletion waits for a listener that waits for the lock):
// the call is refused with a failed engine check instead.
TEST_F(MonitorDomainTest, StopMonitoringUnderAReadLockOfTheCallerIsRefused) {
  ASSERT_TRUE(monitor->StartMonitoring(6));
  _dds_DomainParticipant* p6 = fake::ParticipantOf(6);
  fake::FireParticipant(p6, ParticipantData(MakeGuid(0x60)), LoopbackHandle());
  {
    ExpectedEngineChecks checks;
    auto lock = monitor->LockEntities();
    EXPECT_TRUE(monitor->IsEntityLockHeldByCurrentThread());
    {
      auto nested = monitor->LockEntities();
      nested.Unlock();
      EXPECT_TRUE(monitor->IsEntityLockHeldByCurrentThread()) << "the outer read lock is still held";
    }
    bool heldElsewhere = true;
    std::thread([&] { heldElsewhere = monitor->IsEntityLockHeldByCurrentThread(); }).join();
    EXPECT_FALSE(heldElsewhere);

    WithinOrAbort(10s, "StopMonitoring under the caller's read lock",
                  [&] { EXPECT_FALSE(monitor->StopMonitoring(6)); });
    EXPECT_EQ(checks.Messages().size(), 1u);
    EXPECT_EQ(monitor->GetWatchedDomainIdList(), std::vector<int>{6});
    EXPECT_FALSE(fake::IsDeleted(p6));
    EXPECT_NE(monitor->FindEntityByGuid(MakeGuid(0x60)), nullptr);

    EntityReadLock moved = std::move(lock);
    EXPECT_TRUE(monitor->IsEntityLockHeldByCurrentThread());
    moved.Unlock();
    EXPECT_FALSE(monitor->IsEntityLockHeldByCurrentThread());
    EXPECT_TRUE(monitor->StopMonitoring(6));
    EXPECT_EQ(checks.Messages().size(), 1u);
  }
  EXPECT_TRUE(fake::IsDeleted(p6));
  EXPECT_TRUE(monitor->GetEntityList().empty());
}

TEST_F(MonitorDomainTest, DestructionStopsEveryDomain) {
  ASSERT_TRUE(monitor->StartMonitoring(1));
  ASSERT_TRUE(monitor->StartMonitoring(2));
  _dds_DomainParticipant* p1 = fake::ParticipantOf(1);
  _dds_DomainParticipant* p2 = fake::ParticipantOf(2);
  monitor.reset();
  EXPECT_TRUE(fake::IsDeleted(p1));
  EXPECT_TRUE(fake::IsDeleted(p2));
}

TEST_F(MonitorDomainTest, TheSingletonLivesFromInitializeToFinalize) {
  monitor.reset();
  ASSERT_TRUE(Monitor::Initialize());
  Monitor* first = &Monitor::GetInstance();
  ASSERT_TRUE(first->StartMonitoring(9));
  _dds_DomainParticipant* p = fake::ParticipantOf(9);
  ASSERT_TRUE(Monitor::Initialize());  // replaces (and destroys) the previous one
  EXPECT_TRUE(Monitor::GetInstance().GetWatchedDomainIdList().empty());
  EXPECT_TRUE(fake::IsDeleted(p));
  Monitor::Finalize();
  Monitor::Finalize();  // nothing left: nothing happens
}

}  // namespace
