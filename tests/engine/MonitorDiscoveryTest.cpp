/*
 * Tests of the monitor's discovery path. Fake participant, publication and subscription events and
 * raw description records are fed in, and each test checks the registry records and the exact
 * sequence of watcher calls. In these tests a handle of 0 makes the monitor create an entity
 * already disposed, and a nonzero handle makes it live. For participants, the handle is the
 * address of a dds_RemoteParticipantRecord, whose IPv4 is read only when the magic is set. The
 * last two tests check locking: discovery callbacks hold the entity lock, statistics callbacks do
 * not, and snapshots taken during concurrent discovery are complete.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "EngineTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Builds on MonitorTest, which provides monitor and participant. The fixture only adds the
// recording watcher and typed look-ups.
class MonitorDiscoveryTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    monitor->Subscribe(&watcher);
  }
  void TearDown() override {
    monitor->Unsubscribe(&watcher);
    MonitorTest::TearDown();
  }
  // Returns null both when no record exists and when the record under g is of another kind.
  std::shared_ptr<ParticipantInfo> Participant(Guid const& g) {
    return std::dynamic_pointer_cast<ParticipantInfo>(monitor->FindEntityByGuid(g));
  }
  std::shared_ptr<WriterInfo> Writer(Guid const& g) {
    return std::dynamic_pointer_cast<WriterInfo>(monitor->FindEntityByGuid(g));
  }
  // The layer's record of a remote participant, as a handle points to it.
  static dds_RemoteParticipantRecord Remote(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    // Without the magic the monitor does not read ipv4. The notARecord case below relies on this.
    dds_RemoteParticipantRecord r{};
    r.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
    r.ipv4[0] = a, r.ipv4[1] = b, r.ipv4[2] = c, r.ipv4[3] = d;
    return r;
  }
  // The handle is the record's own address. The record must stay alive for the whole fire call,
  // which the stack locals in these tests do.
  static unsigned long HandleOf(dds_RemoteParticipantRecord const& r) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&r));
  }
  RecordingWatcher watcher;
};

TEST_F(MonitorDiscoveryTest, AParticipantFirstSeenGoneIsDiscoveredAndDisposedAtOnce) {
  const Guid g = MakeGuid(0x11);
  bool disposedDuringDiscovery = true;
  watcher.hook = [&](std::string const& op, Guid const& guid) {
    // Watchers may look the record up again on the same thread.
    if (op == "ParticipantDiscovered") disposedDuringDiscovery = monitor->FindEntityByGuid(guid)->m_disposed;
  };
  // Handle 0 means "gone": both calls arrive within this one fire, and the address stays zero.
  fake::FireParticipant(participant, ParticipantData(g, "name=a;"), 0);
  EXPECT_EQ(watcher.Calls(), (std::vector<std::string>{Call("ParticipantDiscovered", g),
                                                       Call("ParticipantDisposed", g)}));
  EXPECT_FALSE(disposedDuringDiscovery);
  auto p = Participant(g);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->m_disposed);
  EXPECT_TRUE(p->m_ipAddress.IsZero());
  EXPECT_EQ(p->m_domainId, 0);
  EXPECT_EQ(p->m_guid, g);

  // A later announcement with a handle fills the address that was missing,
  // replaces the user data and clears the flag: the participant is back, and
  // discovered again. A further live announcement calls no watcher.
  watcher.hook = nullptr;
  watcher.Clear();
  // remote lives until the end of the test, so the same handle stays valid for both announcements
  // below.
  auto remote = Remote(127, 0, 0, 1);
  fake::FireParticipant(participant, ParticipantData(g, "name=b;x"), HandleOf(remote));
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("ParticipantDiscovered", g)});
  watcher.Clear();
  fake::FireParticipant(participant, ParticipantData(g, "name=b;x"), HandleOf(remote));
  EXPECT_TRUE(watcher.Calls().empty());
  EXPECT_FALSE(p->m_disposed);
  EXPECT_EQ(p->m_ipAddress, (IpAddress{{127, 0, 0, 1}}));
  // 8 is the length of "name=b;x". The old "name=a;" was replaced, not appended to.
  EXPECT_EQ(p->GetQos().user_data.size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->GetQos().user_data.value), 8), "name=b;x");
}

TEST_F(MonitorDiscoveryTest, TheAddressReadAtDiscoveryStays) {
  const Guid g = MakeGuid(0x12);
  // Two different addresses for one guid: only the one read at discovery is kept.
  auto first = Remote(10, 1, 2, 3), second = Remote(10, 9, 9, 9);
  dds_RemoteParticipantRecord notARecord{};  // no magic: not read
  notARecord.ipv4[0] = 1;
  // A handle without the magic still creates a live participant, just with no address.
  fake::FireParticipant(participant, ParticipantData(MakeGuid(0x13)), HandleOf(notARecord));
  EXPECT_TRUE(Participant(MakeGuid(0x13))->m_ipAddress.IsZero());
  fake::FireParticipant(participant, ParticipantData(g), HandleOf(first));
  fake::FireParticipant(participant, ParticipantData(g), HandleOf(second));
  EXPECT_EQ(Participant(g)->m_ipAddress, (IpAddress{{10, 1, 2, 3}}));
  // The second announcement of g is for an already live record, so it calls no watcher.
  EXPECT_EQ(watcher.Calls(), (std::vector<std::string>{Call("ParticipantDiscovered", MakeGuid(0x13)),
                                                       Call("ParticipantDiscovered", g)}));
}

TEST_F(MonitorDiscoveryTest, RediscoveryReplacesOnlyTheUserData) {
  const Guid g = MakeGuid(0x14);
  fake::FireParticipant(participant, ParticipantData(g, "one"), LoopbackHandle());
  fake::RawRecord<DDSMonitoring_DomainParticipantDescription> description;
  // The bool written at 284 comes back as autoenable_created_entities. Rediscovery must keep it
  // while replacing the user data.
  description.Put(0, g.prefix);
  description.Put(280, uint32_t{3});
  description.Put(284, true);
  monitor->DataProcess(0, description.Get());
  ASSERT_TRUE(Participant(g)->GetQos().entity_factory.autoenable_created_entities);
  fake::FireParticipant(participant, ParticipantData(g, "second"), LoopbackHandle());
  EXPECT_TRUE(Participant(g)->GetQos().entity_factory.autoenable_created_entities);
  // 6 is the length of "second".
  EXPECT_EQ(Participant(g)->GetQos().user_data.size, 6u);
}

TEST_F(MonitorDiscoveryTest, UserDataAbove256BytesIsClamped) {
  const Guid g = MakeGuid(0x15);
  auto data = ParticipantData(g);
  // The claimed size is far beyond any buffer. The monitor copies at most 256 bytes.
  data.user_data.size = 100000;
  fake::FireParticipant(participant, data, LoopbackHandle());
  EXPECT_EQ(Participant(g)->GetQos().user_data.size, 256u);
}

TEST_F(MonitorDiscoveryTest, TheParticipantCallbackIgnoresUnwatchedDomains) {
  // Keeps a participant in domain 77 for the whole test. The callback then comes from a domain
  // that exists but is not the one being monitored.
  ParticipantRef other = ParticipantManager::GetInstance()->GetParticipant(77);
  monitor->OnRemoteParticipantChanged(fake::ParticipantOf(77), ParticipantData(MakeGuid(0x16)), LoopbackHandle());
  EXPECT_TRUE(monitor->GetEntityList().empty());
  EXPECT_TRUE(watcher.Calls().empty());
}

// A writer that comes back after its disposal is discovered again; a live
// writer announced again is not.
TEST_F(MonitorDiscoveryTest, AWriterThatComesBackIsDiscoveredAgain) {
  // Masking with 0x3FF leaves 0x3C2 unchanged. The entity id check below compares against this
  // value.
  const Guid w = MakeGuid(0x21, 0x3C2 & 0x3FF);
  EndpointData data;
  FillEndpoint(data, w, "Circle", "ShapeType", {"P1", "P2"});
  // Handle 5 makes the writer live, and handle 0 then disposes it. Live again means rediscovered,
  // while a further live announcement adds no call.
  fake::FirePublication(participant, data.publication, 5);
  fake::FirePublication(participant, data.publication, 0);
  auto writer = Writer(w);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->m_disposed);
  fake::FirePublication(participant, data.publication, 5);
  EXPECT_FALSE(writer->m_disposed);
  fake::FirePublication(participant, data.publication, 5);
  EXPECT_EQ(watcher.Calls(), (std::vector<std::string>{Call("DataWriterDiscovered", w), Call("DataWriterDisposed", w),
                                                       Call("DataWriterDiscovered", w)}));
  EXPECT_EQ(writer->m_guid.entityId, w.entityId);
  // The participant guid comes from the writer's prefix with MakeGuid's default entity id.
  EXPECT_EQ(writer->m_participantGuid, MakeGuid(0x21));
  EXPECT_EQ(writer->GetTopicName(), "Circle");
  EXPECT_EQ(writer->GetTypeName(), "ShapeType");
  EXPECT_EQ(writer->m_partitions, (std::vector<std::string>{"P1", "P2"}));
  // Discovery alone does not set m_fullQos. The description test below shows that a description
  // does.
  EXPECT_FALSE(writer->m_fullQos);
  EXPECT_STREQ(writer->GetSedp().topic_name, "Circle");
}

TEST_F(MonitorDiscoveryTest, AReaderFollowsTheSameLifecycle) {
  const Guid r = MakeGuid(0x22, 0x107);
  EndpointData data;
  FillEndpoint(data, r, "Circle", "ShapeType", {"A"});
  fake::FireSubscription(participant, data.subscription, 0);
  auto reader = std::dynamic_pointer_cast<ReaderInfo>(monitor->FindEntityByGuid(r));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->m_disposed);
  EXPECT_EQ(reader->m_partitions, std::vector<std::string>{"A"});
  EXPECT_EQ(watcher.Calls(), (std::vector<std::string>{Call("DataReaderDiscovered", r), Call("DataReaderDisposed", r)}));
}

// The guid key is shared across record kinds. An event of another kind under an existing key
// changes nothing and calls no watcher.
TEST_F(MonitorDiscoveryTest, ARecordOfAnotherKindUnderTheKeyIsLeftAlone) {
  const Guid k = MakeGuid(0x23, 0x102);
  EndpointData data;
  FillEndpoint(data, k, "Circle", "ShapeType");
  fake::FirePublication(participant, data.publication, 1);
  watcher.Clear();
  EndpointData other;
  FillEndpoint(other, k, "Other", "OtherType");
  fake::FireSubscription(participant, other.subscription, 0);
  EXPECT_TRUE(watcher.Calls().empty());
  EXPECT_EQ(Writer(k)->GetTopicName(), "Circle");
  EXPECT_FALSE(Writer(k)->m_disposed);
  EXPECT_EQ(monitor->GetEntityList().size(), 1u);
  // Nor does a participant key that a writer record holds (entity id 0 is a
  // participant's, but the key may be crafted).
  Guid zeroWriter = MakeGuid(0x24, 0);
  EndpointData z;
  FillEndpoint(z, zeroWriter, "Z", "Z");
  fake::FirePublication(participant, z.publication, 1);
  watcher.Clear();
  // A "gone" participant announcement whose key a writer record holds neither disposes that writer
  // nor creates a participant.
  fake::FireParticipant(participant, ParticipantData(MakeGuid(0x24)), 0);
  EXPECT_TRUE(watcher.Calls().empty());
}

TEST_F(MonitorDiscoveryTest, NamesFillingAll256BytesAreReadWithoutOverrun) {
  const Guid w = MakeGuid(0x25, 0x102);
  EndpointData data;
  FillEndpoint(data, w, "", "");
  // The names are exactly 256 bytes with no terminator. Reading must stop at 256, which the
  // lengths checked below show.
  std::memset(data.publication.topic_name, 'T', 256);
  std::memset(data.publication.type_name, 'Y', 256);
  fake::FirePublication(participant, data.publication, 1);
  EXPECT_EQ(Writer(w)->GetTopicName(), std::string(256, 'T'));
  EXPECT_EQ(Writer(w)->GetTypeName(), std::string(256, 'Y'));
}

// The description creates a disposed record with the full QoS. Discovery then overwrites only the
// topic, type and partitions, and keeps the actual topic, meta string and history depth from the
// description.
TEST_F(MonitorDiscoveryTest, DiscoveryOfAWriterKnownFromItsDescriptionRefreshesOnlyDiscoveryFields) {
  const Guid w = MakeGuid(0x26, 0x102);
  DDSMonitoring_DataWriterDescription description{};
  std::memcpy(&description.guid, &w, sizeof w);
  description.topic_name = "ActualTopic";
  description.type_name = "DescribedType";
  description.meta_string = "meta";
  description.qos.history.depth = 12;
  monitor->DataProcess(0, description);
  ASSERT_TRUE(Writer(w)->m_disposed);
  watcher.Clear();

  EndpointData data;
  FillEndpoint(data, w, "Topic", "DiscoveredType", {"X"});
  fake::FirePublication(participant, data.publication, 1);
  auto writer = Writer(w);
  // Disposed until now: discovery makes it live, and discovered for the
  // watchers that left it out.
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterDiscovered", w)});
  EXPECT_FALSE(writer->m_disposed);
  EXPECT_TRUE(writer->m_fullQos);
  EXPECT_EQ(writer->GetTopicName(), "Topic");
  EXPECT_EQ(writer->GetTypeName(), "DiscoveredType");
  EXPECT_EQ(writer->GetActualTopicName(), "ActualTopic");
  EXPECT_EQ(writer->GetMetaString(), "meta");
  EXPECT_EQ(writer->GetQos().history.depth, 12);
  EXPECT_EQ(writer->m_partitions, std::vector<std::string>{"X"});
}

// A participant description that arrives first creates no record and calls no watcher. It is kept
// and applied when discovery creates the record. The process id and autoenable come from the
// description, while the user data comes from discovery.
TEST_F(MonitorDiscoveryTest, ADescriptionBeforeDiscoveryIsAppliedWhenTheRecordIsCreated) {
  const Guid g = MakeGuid(0x27);
  fake::RawRecord<DDSMonitoring_DomainParticipantDescription> description;
  description.Put(0, g.prefix);
  description.Put(20, uint32_t{4242});
  description.Put(24, "from description");
  description.Put(280, uint32_t{16});
  description.Put(284, true);
  monitor->DataProcess(0, description.Get());
  EXPECT_EQ(monitor->FindEntityByGuid(g), nullptr);
  EXPECT_TRUE(watcher.Calls().empty());

  fake::FireParticipant(participant, ParticipantData(g, "from discovery"), LoopbackHandle());
  auto p = Participant(g);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->m_processId, 4242u);
  EXPECT_TRUE(p->GetQos().entity_factory.autoenable_created_entities);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->GetQos().user_data.value), p->GetQos().user_data.size),
            "from discovery");
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("ParticipantDiscovered", g)});
}

TEST_F(MonitorDiscoveryTest, DiscoveryWatchersRunUnderTheEntityLockStatisticsWatchersDoNot) {
  const Guid w = MakeGuid(0x28, 0x102);
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> parkOn{true};
  std::string parkOp = "DataWriterDiscovered";
  watcher.hook = [&](std::string const& op, Guid const&) {
    // exchange(false) parks only the first DataWriterDiscovered call. Any later one passes
    // straight through.
    if (op == parkOp && parkOn.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  std::thread middleware([&] { DiscoverWriter(w); });
  entered.get_future().wait();
  // A snapshot taken on another thread while the discovery callback is parked must wait. After the
  // release it sees the one new record.
  auto snapshot = std::async(std::launch::async, [&] { return monitor->GetEntityList().size(); });
  EXPECT_EQ(snapshot.wait_for(100ms), std::future_status::timeout);  // blocked by the discovery
  release.set_value();
  middleware.join();
  EXPECT_EQ(snapshot.get(), 1u);

  // A promise can be satisfied only once, so the statistics half needs its own pair.
  std::promise<void> entered2, release2;
  std::shared_future<void> released2 = release2.get_future().share();
  watcher.hook = [&](std::string const& op, Guid const&) {
    if (op == "DataWriterStatUpdated") {
      entered2.set_value();
      released2.wait();
    }
  };
  std::thread stats([&] { WriterStatistics(w); });
  entered2.get_future().wait();
  auto free = std::async(std::launch::async, [&] { return monitor->GetEntityList().size(); });
  // With the statistics callback parked, a snapshot still completes. Five seconds is only a
  // generous bound.
  EXPECT_EQ(free.wait_for(5s), std::future_status::ready);  // the entity lock is free
  release2.set_value();
  stats.join();
  watcher.hook = nullptr;
}

TEST_F(MonitorDiscoveryTest, SnapshotsTakenDuringDiscoveryAreConsistent) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  // Three threads announce 300 writers each. Prefix 0x40+t and entity id 0x100·i+2 make all 900
  // guids distinct. Every fifth writer arrives as gone (handle 0) and still gets a record.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const Guid w = MakeGuid(static_cast<uint8_t>(0x40 + t), 0x100u * i + 0x02);
        EndpointData data;
        FillEndpoint(data, w, "Topic" + std::to_string(i), "Type", {"P"});
        fake::FirePublication(participant, data.publication, i % 5 == 0 ? 0 : 1);
        WriterStatistics(w);
      }
    });
  }
  size_t last = 0;
  int snapshots = 0;
  // Stops once all 900 records are seen, or after 100000 snapshots.
  while (last < 900 && snapshots < 100000) {
    auto list = monitor->GetEntityList();
    // The record count never shrinks between snapshots.
    EXPECT_GE(list.size(), last);
    last = list.size();
    // The list is taken first, then its fields are read under the lock. Every record must already
    // be complete, with a guid, a topic and its one partition, so no half-built record is ever
    // visible.
    auto lock = monitor->LockEntities();
    for (auto& e : list) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(e);
      ASSERT_TRUE(w);
      ASSERT_NE(w->m_guid, Guid{});
      ASSERT_FALSE(w->GetTopicName().empty());
      ASSERT_EQ(w->m_partitions.size(), 1u);
    }
    ++snapshots;
  }
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(monitor->GetEntityList().size(), 900u);
}

}  // namespace
