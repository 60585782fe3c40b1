/*
 * Tests how the monitor turns raw monitoring records and builtin-reader notifications into
 * registry entries and watcher calls. Records are built byte by byte at fixed offsets with
 * RawRecord. They are either handed to Monitor::DataProcess or pushed into a fake builtin reader
 * and delivered with fake::Notify. Results are read back through FindEntityByGuid and the
 * RecordingWatcher the fixture subscribes. Every field gets a distinct value (Packets bases,
 * Ints4, counting sequences), so a field read at the wrong offset shows up as a wrong number.
 * Later tests cover take batching and loans, descriptions that arrive before discovery, the
 * bounded store of held participant descriptions, and the lock order between a description's
 * dispatch and discovery.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "EngineTestSupport.h"

namespace {

using fake::RawRecord;

// Fills the four counters with consecutive values in declaration order, so Packets(100) gives
// count 100, count_change 101, bytes 102, bytes_change 103; each block in a record gets its own
// base, so a swapped offset reads the wrong hundred.
DDSMonitoring_PacketStatistics Packets(uint64_t base) { return {base, base + 1, base + 2, base + 3}; }

// Checks the same consecutive layout that Packets writes; `what` names the block in the failure
// message.
void ExpectPackets(DDSMonitoring_PacketStatistics const& s, uint64_t base, const char* what) {
  EXPECT_EQ(s.count, base) << what;
  EXPECT_EQ(s.count_change, base + 1) << what;
  EXPECT_EQ(s.bytes, base + 2) << what;
  EXPECT_EQ(s.bytes_change, base + 3) << what;
}

// Four 32-bit ints written as one 16-byte block to fill a status of three or four int fields. For
// a three-field status at 72, the trailing zero reaches past 84, where the next Put starts, so it
// is written over only while the Puts keep ascending order.
struct Ints4 {
  int32_t a, b, c, d;
};

// Adds a RecordingWatcher subscribed for each test, plus helpers that announce entities through
// the fake participant that MonitorTest provides.
class TopicHandlersTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Subscribes after the base SetUp has built the monitor; TearDown unsubscribes before the base
    // tears it down, so the watcher is off the monitor before the monitor goes.
    monitor->Subscribe(&watcher);
  }
  void TearDown() override {
    monitor->Unsubscribe(&watcher);
    MonitorTest::TearDown();
  }
  // Returns null both when no entity has the GUID and when the entity is of another kind, since
  // dynamic_pointer_cast fails on the wrong type; tests rely on that to tell writer, reader and
  // participant records apart.
  template <class T>
  std::shared_ptr<T> Find(Guid const& g) {
    return std::dynamic_pointer_cast<T>(monitor->FindEntityByGuid(g));
  }
  // Announces the participant with a non-zero loopback handle; the tests fire the same data with
  // handle 0 to make it leave.
  void DiscoverParticipant(Guid const& g) { fake::FireParticipant(participant, ParticipantData(g), LoopbackHandle()); }
  // Announces a remote reader on topic Square with type ShapeType through the subscription
  // callback, as discovery would.
  void DiscoverReader(Guid const& r) {
    EndpointData data;
    FillEndpoint(data, r, "Square", "ShapeType");
    monitor->OnRemoveSubscriptionChanged(participant, data.subscription, 1);
  }
  // The fixture participant's builtin monitoring reader of that name, used for pushing samples and
  // notifying.
  _dds_DataReader* Reader(const char* name) { return fake::BuiltinReader(participant, name); }
  RecordingWatcher watcher;
};

// For counters a record kind does not carry, which must stay at their zero start rather than pick
// up bytes of a neighbouring field.
void ExpectZeroPackets(DDSMonitoring_PacketStatistics const& s, const char* what) {
  EXPECT_EQ(s.count, 0u) << what;
  EXPECT_EQ(s.count_change, 0u) << what;
  EXPECT_EQ(s.bytes, 0u) << what;
  EXPECT_EQ(s.bytes_change, 0u) << what;
}

// Layout: GUID at 0, duration at 16, sent samples at 24, two count-and-change statuses at 56 and
// 64, two int statuses at 72 and 84, then three packet blocks at 104, 136 and 168.
TEST_F(TopicHandlersTest, WriterStatisticsAreReadAtTheirOffsets) {
  const Guid w = MakeGuid(0x31, 0x102);
  DiscoverWriter(w);
  watcher.Clear();
  RawRecord<DDSMonitoring_SimpleDataWriterEntityStatistics> raw;
  raw.Put(0, w);
  // 3 s and 4000 ns read as microseconds: 3 × 1 000 000 + 4000 / 1000 = 3 000 004, as checked
  // below.
  raw.Put(16, dds_Duration_t{3, 4000});
  raw.Put(24, Packets(100));
  raw.Put(56, CountAndChange{7, 1});   // liveliness lost
  raw.Put(64, CountAndChange{5, 2});   // offered deadline missed
  raw.Put(72, Ints4{11, 12, 13, 0});   // offered incompatible QoS
  raw.Put(84, Ints4{21, 22, 23, 24});  // publication matched
  // The bases 200, 300 and 400 are the sent unicast, multicast and shared-memory counters, in that
  // order.
  raw.Put(104, Packets(200));
  raw.Put(136, Packets(300));
  raw.Put(168, Packets(400));
  monitor->DataProcess(0, raw.Get());

  auto writer = Find<WriterInfo>(w);
  EXPECT_EQ(writer->GetDuration().count(), 3000004);
  ExpectPackets(writer->GetSentSampleStats(), 100, "sent samples");
  ExpectPackets(writer->GetSentUnicastStats(), 200, "sent unicast");
  ExpectPackets(writer->GetSentMulticastStats(), 300, "sent multicast");
  ExpectPackets(writer->GetSentShmemStats(), 400, "sent shmem");
  EXPECT_EQ(writer->GetLivelinessLostStatus().count, 7);
  EXPECT_EQ(writer->GetLivelinessLostStatus().change, 1);
  EXPECT_EQ(writer->GetOfferedDeadlineMissedStatus().count, 5);
  EXPECT_EQ(writer->GetOfferedDeadlineMissedStatus().change, 2);
  EXPECT_EQ(writer->GetOfferedIncompatibleQosStatus().total_count, 11);
  EXPECT_EQ(writer->GetOfferedIncompatibleQosStatus().total_count_change, 12);
  EXPECT_EQ(writer->GetOfferedIncompatibleQosStatus().last_policy_id, 13);
  EXPECT_EQ(writer->GetPublicationMatchedStatusStatistics().total_count, 21);
  EXPECT_EQ(writer->GetPublicationMatchedStatusStatistics().total_count_change, 22);
  EXPECT_EQ(writer->GetPublicationMatchedStatusStatistics().current_count, 23);
  EXPECT_EQ(writer->GetPublicationMatchedStatusStatistics().current_count_change, 24);
  // A writer's received counters are not carried and stay zero.
  ExpectZeroPackets(writer->GetRecvSampleStats(), "recv samples");
  ExpectZeroPackets(writer->GetRecvUnicastStats(), "recv unicast");
  ExpectZeroPackets(writer->GetRecvMulticastStats(), "recv multicast");
  ExpectZeroPackets(writer->GetRecvShmemStats(), "recv shmem");
  // The watcher was cleared after discovery, so exactly one statistics update is left and nothing
  // else.
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterStatUpdated", w)});
}

// Layout: GUID at 0, duration at 16, received samples at 24, int statuses at 56, 68, 92, 104 and
// 116, a count-and-change at 84, then two packet blocks at 136 and 168.
TEST_F(TopicHandlersTest, ReaderStatisticsAreReadAtTheirOffsets) {
  const Guid r = MakeGuid(0x32, 0x107);
  DiscoverReader(r);
  watcher.Clear();
  RawRecord<DDSMonitoring_SimpleDataReaderEntityStatistics> raw;
  raw.Put(0, r);
  // 1 000 000 µs from the seconds plus 999 999 µs from the nanoseconds, whose last 999 ns are
  // dropped, giving 1 999 999.
  raw.Put(16, dds_Duration_t{1, 999999999});
  raw.Put(24, Packets(100));
  raw.Put(56, Ints4{1, 2, 3, 0});       // sample rejected
  raw.Put(68, Ints4{4, 5, 6, 7});       // liveliness changed
  raw.Put(84, CountAndChange{8, 9});    // requested deadline missed
  raw.Put(92, Ints4{10, 11, 12, 0});    // requested incompatible QoS
  raw.Put(104, Ints4{13, 14, 15, 0});   // sample lost
  raw.Put(116, Ints4{16, 17, 18, 19});  // subscription matched
  // For a reader, the blocks after the statuses are sent unicast and sent shared memory; no
  // multicast or per-transport received blocks exist in its record.
  raw.Put(136, Packets(200));
  raw.Put(168, Packets(300));
  monitor->DataProcess(0, raw.Get());

  auto reader = Find<ReaderInfo>(r);
  EXPECT_EQ(reader->GetDuration().count(), 1999999);
  ExpectPackets(reader->GetRecvSampleStats(), 100, "recv samples");
  ExpectPackets(reader->GetSentUnicastStats(), 200, "sent unicast");
  ExpectPackets(reader->GetSentShmemStats(), 300, "sent shmem");
  auto const& rej = reader->GetSampleRejectedStatus();
  // Builds an Ints4 from the three fields only to read its third member, last_reason, which must
  // be 3.
  EXPECT_EQ((Ints4{rej.total_count, rej.total_count_change, rej.last_reason, 0}).c, 3);
  EXPECT_EQ(rej.total_count, 1);
  EXPECT_EQ(rej.total_count_change, 2);
  auto const& live = reader->GetLivelinessChangedStatus();
  EXPECT_EQ(live.alive_count, 4);
  EXPECT_EQ(live.alive_count_change, 5);
  EXPECT_EQ(live.not_alive_count, 6);
  EXPECT_EQ(live.not_alive_count_change, 7);
  EXPECT_EQ(reader->GetRequestedDeadlineMissedStatus().count, 8);
  EXPECT_EQ(reader->GetRequestedDeadlineMissedStatus().change, 9);
  EXPECT_EQ(reader->GetRequestedIncompatibleQosStatus().total_count, 10);
  EXPECT_EQ(reader->GetRequestedIncompatibleQosStatus().total_count_change, 11);
  EXPECT_EQ(reader->GetRequestedIncompatibleQosStatus().last_policy_id, 12);
  EXPECT_EQ(reader->GetSampleLostStatus().total_count, 13);
  EXPECT_EQ(reader->GetSampleLostStatus().total_count_change, 14);
  EXPECT_EQ(reader->GetSampleLostStatus().last_reason, 15);
  auto const& matched = reader->GetSubscriptionMatchedStatus();
  EXPECT_EQ(matched.total_count, 16);
  EXPECT_EQ(matched.total_count_change, 17);
  EXPECT_EQ(matched.current_count, 18);
  EXPECT_EQ(matched.current_count_change, 19);
  // Not carried by a reader's record: stay zero.
  ExpectZeroPackets(reader->GetSentSampleStats(), "sent samples");
  ExpectZeroPackets(reader->GetRecvUnicastStats(), "recv unicast");
  ExpectZeroPackets(reader->GetRecvMulticastStats(), "recv multicast");
  ExpectZeroPackets(reader->GetRecvShmemStats(), "recv shmem");
  ExpectZeroPackets(reader->GetSentMulticastStats(), "sent multicast");
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataReaderStatUpdated", r)});
}

// The key is the 12-byte GUID prefix alone; five durations follow from 16 to 48, then two 64-bit
// memory sizes at 56 and 64, then eight packet blocks 32 bytes apart from 72.
TEST_F(TopicHandlersTest, ParticipantStatisticsAreReadAtTheirOffsets) {
  const Guid g = MakeGuid(0x33);
  DiscoverParticipant(g);
  watcher.Clear();
  RawRecord<DDSMonitoring_SimpleDomainParticipantEntityStatistics> raw;
  raw.Put(0, g.prefix);
  // A negative second count keeps its sign: GetDuration gives -1 000 000 µs.
  raw.Put(16, dds_Duration_t{-1, 0});
  // CPU times, unlike the duration, stay in nanoseconds: {2, 5} gives 2 000 000 005 and {0, 7}
  // gives 7.
  raw.Put(24, dds_Duration_t{2, 5});
  raw.Put(32, dds_Duration_t{0, 7});
  // The infinite duration is summed in 64 bits: the expected 2147483647 × 10^9 + 4294967295 is
  // about 2.1 × 10^18, below the int64 limit.
  raw.Put(40, dds_Duration_t{dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC});
  // {-2, 1} gives -2 000 000 000 + 1 = -1 999 999 999: the nanoseconds are added to a negative
  // second count, not subtracted.
  raw.Put(48, dds_Duration_t{-2, 1});
  raw.Put(56, uint64_t{123456789012ull});
  raw.Put(64, uint64_t{987654321098ull});
  const size_t packetOffsets[] = {72, 104, 136, 168, 200, 232, 264, 296};
  // Bases 100 to 800 follow the order of the checks below: sent samples, received samples, sent
  // unicast, multicast and shared memory, then received unicast, multicast and shared memory.
  for (size_t i = 0; i < 8; ++i) raw.Put(packetOffsets[i], Packets(100 * (i + 1)));
  monitor->DataProcess(0, raw.Get());

  auto p = Find<ParticipantInfo>(g);
  EXPECT_EQ(p->GetDuration().count(), -1000000);
  EXPECT_EQ(p->m_userCpuTime, 2000000005);
  EXPECT_EQ(p->m_userCpuTimeChange, 7);
  EXPECT_EQ(p->m_kernelCpuTime, 2147483647ll * 1000000000ll + 4294967295ll);  // no overflow
  EXPECT_EQ(p->m_kernelCpuTimeChange, -1999999999);
  EXPECT_EQ(p->m_physicalMemoryBytes, 123456789012ull);
  EXPECT_EQ(p->m_totalMemoryBytes, 987654321098ull);
  ExpectPackets(p->GetSentSampleStats(), 100, "sent samples");
  ExpectPackets(p->GetRecvSampleStats(), 200, "recv samples");
  ExpectPackets(p->GetSentUnicastStats(), 300, "sent unicast");
  ExpectPackets(p->GetSentMulticastStats(), 400, "sent multicast");
  ExpectPackets(p->GetSentShmemStats(), 500, "sent shmem");
  ExpectPackets(p->GetRecvUnicastStats(), 600, "recv unicast");
  ExpectPackets(p->GetRecvMulticastStats(), 700, "recv multicast");
  ExpectPackets(p->GetRecvShmemStats(), 800, "recv shmem");
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("ParticipantStatUpdated", g)});
}

// Each case writes a fresh record for the same writer, so the duration read back is the latest
// one. Microseconds are seconds × 10^6 plus nanoseconds / 1000 truncated, so {0, 999} gives 0.
TEST_F(TopicHandlersTest, DurationsConvertToMicroseconds) {
  const Guid w = MakeGuid(0x34, 0x102);
  DiscoverWriter(w);
  // The infinite case gives 2147483647 × 10^6 + 4294967, its nanoseconds truncated like any other.
  const std::pair<dds_Duration_t, int64_t> cases[] = {
      {{1, 999999999}, 1999999}, {{-1, 0}, -1000000}, {{0, 999}, 0}, {{0, 0}, 0},
      {{dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC}, 2147483647ll * 1000000 + 4294967},
  };
  for (auto [duration, micros] : cases) {
    RawRecord<DDSMonitoring_SimpleDataWriterEntityStatistics> raw;
    raw.Put(0, w);
    raw.Put(16, duration);
    monitor->DataProcess(0, raw.Get());
    EXPECT_EQ(Find<WriterInfo>(w)->GetDuration().count(), micros) << duration.sec << " " << duration.nanosec;
  }
}

// Layout: GUID prefix at 0, process id at 20, user data bytes at 24, their size at 280 and the
// autoenable flag at 284; the 256 bytes from 24 to 280 bound the user data.
TEST_F(TopicHandlersTest, ParticipantDescriptionIsReadAtItsOffsets) {
  const Guid g = MakeGuid(0x35);
  DiscoverParticipant(g);
  watcher.Clear();
  RawRecord<DDSMonitoring_DomainParticipantDescription> raw;
  raw.Put(0, g.prefix);
  raw.Put(20, uint32_t{31337});
  // The string is exactly 20 bytes long, matching the size written at 280.
  raw.Put(24, "name=x;namespace=/y;");
  raw.Put(280, uint32_t{20});
  raw.Put(284, true);
  monitor->DataProcess(0, raw.Get());
  auto p = Find<ParticipantInfo>(g);
  EXPECT_EQ(p->m_processId, 31337u);
  EXPECT_EQ(p->GetQos().user_data.size, 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->GetQos().user_data.value), 20), "name=x;namespace=/y;");
  EXPECT_TRUE(p->GetQos().entity_factory.autoenable_created_entities);
  // A participant description reports ParticipantStatUpdated, not a QoS change.
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("ParticipantStatUpdated", g)});
  // Size from the network above 256 is stored as 256.
  raw.Put(280, uint32_t{1000});
  // The same record sent again with size 1000 updates the existing participant; the copy is
  // limited to the 256 bytes the record holds.
  monitor->DataProcess(0, raw.Get());
  EXPECT_EQ(p->GetQos().user_data.size, 256u);
}

// Endpoint descriptions, writer and reader, from raw buffers at their offsets.
template <class Record, class Qos>
struct DescriptionLayout {
  // Byte offsets of the type name, topic name, meta string and QoS within the record. The template
  // parameters only tie a layout to its record and QoS types, so Description builds the matching
  // RawRecord and QoS.
  size_t typeName, topicName, metaString, qos;
};
// The reader record's fields sit 8 bytes later than the writer's.
const DescriptionLayout<DDSMonitoring_DataWriterDescription, dds_DataWriterQos> kWriterLayout{56, 64, 88, 112};
const DescriptionLayout<DDSMonitoring_DataReaderDescription, dds_DataReaderQos> kReaderLayout{64, 72, 96, 120};

// Builds a description with the given names and a QoS that is reliable, has two bytes of user data
// starting 0xAB, and has history depth `depth`, so a test can tell which description was applied
// by its depth; tests pass null names to send a description without them.
template <class Record, class Qos>
RawRecord<Record> Description(DescriptionLayout<Record, Qos> const& layout, Guid const& g, const char* type,
                              const char* topic, const char* meta, int32_t depth) {
  RawRecord<Record> raw;
  raw.Put(0, g);
  raw.Put(layout.typeName, type);
  raw.Put(layout.topicName, topic);
  raw.Put(layout.metaString, meta);
  // Value-initialized first, so every QoS field not set below is zero.
  Qos qos{};
  qos.history.depth = depth;
  qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  qos.user_data.size = 2;
  qos.user_data.value[0] = 0xAB;
  raw.Put(layout.qos, qos);
  return raw;
}

// What a participant described before it left may come after its departure:
// the endpoints it makes are disposed, built-in ones too.
TEST_F(TopicHandlersTest, DescriptionsOfAParticipantThatHasGoneMakeDisposedRecords) {
  const Guid p = MakeGuid(0x5A);
  DiscoverParticipant(p);
  // Handle 0 announces the participant's departure; its record stays, marked disposed.
  fake::FireParticipant(participant, ParticipantData(p), 0);
  ASSERT_TRUE(Find<ParticipantInfo>(p)->m_disposed);
  // 0x02 is a user writer kind and 0xC2 a builtin one (the 0xC0 bits set); both come out disposed
  // because their participant is gone, while the QoS is still taken whole.
  for (uint32_t kind : {0x02u, 0xC2u}) {
    const Guid w = MakeGuid(0x5A, 0x1200 | kind);
    monitor->DataProcess(0, Description(kWriterLayout, w, "T", "Topic", "m", 1).Get());
    auto writer = Find<WriterInfo>(w);
    ASSERT_TRUE(writer) << std::hex << kind;
    EXPECT_TRUE(writer->m_disposed) << std::hex << kind;
    EXPECT_TRUE(writer->m_fullQos);
  }
}

TEST_F(TopicHandlersTest, EndpointDescriptionsCreateRecordsDisposedWhenUserDefined) {
  const uint32_t kinds[] = {0x02, 0x03, 0x04, 0x07, 0xC2, 0xC7, 0xC3, 0xC4};
  uint8_t seed = 0x50;
  for (uint32_t kind : kinds) {
    const Guid g = MakeGuid(seed++, 0x1200 | kind);
    // Kinds without the 0xC0 bits are user-defined: a description alone makes them disposed until
    // discovery confirms them, while builtin ones start live.
    const bool user = (kind & 0xC0) == 0;
    // A low nibble of 2 or 3 marks a writer kind and 4 or 7 a reader kind, matching the record
    // built below.
    const bool isWriter = (kind & 0x0F) == 0x02 || (kind & 0x0F) == 0x03;
    watcher.Clear();
    if (isWriter) {
      monitor->DataProcess(0, Description(kWriterLayout, g, "TypeW", "TopicW", "metaW", 5).Get());
    } else {
      monitor->DataProcess(0, Description(kReaderLayout, g, "TypeR", "TopicR", "metaR", 6).Get());
    }
    auto e = std::dynamic_pointer_cast<EndpointInfo>(monitor->FindEntityByGuid(g));
    ASSERT_TRUE(e) << std::hex << kind;
    EXPECT_EQ(e->m_disposed, user) << std::hex << kind;
    EXPECT_TRUE(e->m_fullQos);
    // The discovery topic name stays empty; a description fills only the actual topic name, type
    // and meta string.
    EXPECT_TRUE(e->GetTopicName().empty());
    EXPECT_EQ(e->GetActualTopicName(), isWriter ? "TopicW" : "TopicR");
    EXPECT_EQ(e->GetTypeName(), isWriter ? "TypeW" : "TypeR");
    EXPECT_EQ(e->GetMetaString(), isWriter ? "metaW" : "metaR");
    // The participant GUID is derived from the endpoint's own GUID, since no discovery has named
    // it.
    EXPECT_EQ(e->m_participantGuid, g.ParticipantGuid());
    if (isWriter) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(e);
      ASSERT_TRUE(w);
      EXPECT_EQ(w->GetQos().history.depth, 5);
      EXPECT_EQ(w->GetQos().reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
      EXPECT_EQ(w->GetQos().user_data.value[0], 0xAB);
      EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterDiscovered", g)});
    } else {
      auto r = std::dynamic_pointer_cast<ReaderInfo>(e);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->GetQos().history.depth, 6);
      EXPECT_EQ(r->GetQos().user_data.size, 2u);
      EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataReaderDiscovered", g)});
    }
  }
}

TEST_F(TopicHandlersTest, AParticipantLeavingDisposesOnlyItsOwnEndpointsThatDiscoveryNeverConfirmed) {
  // Built-in endpoints made from descriptions stay live until their
  // participant goes; one of them is later confirmed by discovery. Another
  // participant's described endpoint is not touched.
  const Guid p = MakeGuid(0x61, 0);
  // Entity kinds 0xC2 and 0xC7 are builtin, so these described endpoints start live while their
  // participant is known.
  const Guid other = MakeGuid(0x62, 0);
  const Guid describedWriter = MakeGuid(0x61, 0x12C2);
  const Guid describedReader = MakeGuid(0x61, 0x13C7);
  const Guid confirmed = MakeGuid(0x61, 0x14C7);
  const Guid othersReader = MakeGuid(0x62, 0x15C7);
  DiscoverParticipant(p);
  DiscoverParticipant(other);
  monitor->DataProcess(0, Description(kWriterLayout, describedWriter, "TypeW", "TopicW", "metaW", 5).Get());
  for (const Guid& g : {describedReader, confirmed, othersReader}) {
    monitor->DataProcess(0, Description(kReaderLayout, g, "TypeR", "TopicR", "metaR", 6).Get());
  }
  // Discovery confirms this one; from here its disposal belongs to discovery, not to its
  // participant leaving.
  DiscoverReader(confirmed);
  for (const Guid& g : {describedWriter, describedReader, confirmed, othersReader}) {
    ASSERT_TRUE(Find<EndpointInfo>(g));
    ASSERT_FALSE(Find<EndpointInfo>(g)->m_disposed);
  }
  watcher.Clear();

  // p leaves: only its endpoints known from descriptions alone are disposed, after the
  // participant, in the order checked.
  fake::FireParticipant(participant, ParticipantData(p), 0);
  EXPECT_EQ(watcher.Calls(), (std::vector<std::string>{Call("ParticipantDisposed", p),
                                                       Call("DataWriterDisposed", describedWriter),
                                                       Call("DataReaderDisposed", describedReader)}));
  EXPECT_TRUE(Find<EndpointInfo>(describedWriter)->m_disposed);
  EXPECT_TRUE(Find<EndpointInfo>(describedReader)->m_disposed);
  EXPECT_FALSE(Find<EndpointInfo>(confirmed)->m_disposed);
  EXPECT_FALSE(Find<EndpointInfo>(othersReader)->m_disposed);

  // Back and gone again: what was settled stays as it is.
  DiscoverParticipant(p);
  watcher.Clear();
  fake::FireParticipant(participant, ParticipantData(p), 0);
  // The second departure disposes no endpoint: the described ones are already disposed and the
  // confirmed one is left to discovery.
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("ParticipantDisposed", p)});
  EXPECT_FALSE(Find<EndpointInfo>(othersReader)->m_disposed);
}

TEST_F(TopicHandlersTest, ASecondDescriptionReplacesTheQosAndKeepsWhatItLacks) {
  const Guid w = MakeGuid(0x36, 0x102);
  // Entity kind 0x02 is user-defined, so this first description makes a disposed record.
  monitor->DataProcess(0, Description(kWriterLayout, w, "Type1", "Topic1", "meta1", 5).Get());
  const auto before = fake::GetQosCalls();
  watcher.Clear();
  // Null names and depth 9: the QoS is replaced and the old copy finalized once, while the names
  // from the first description stay.
  monitor->DataProcess(0, Description(kWriterLayout, w, nullptr, nullptr, nullptr, 9).Get());
  auto writer = Find<WriterInfo>(w);
  EXPECT_EQ(writer->GetQos().history.depth, 9);
  EXPECT_EQ(fake::GetQosCalls().writerFinalizes, before.writerFinalizes + 1);  // the first copy released
  EXPECT_EQ(writer->GetTypeName(), "Type1");
  EXPECT_EQ(writer->GetActualTopicName(), "Topic1");
  EXPECT_EQ(writer->GetMetaString(), "meta1");
  EXPECT_TRUE(writer->m_disposed);  // left as it was
  // A new description of a known endpoint reports a QoS change, not a discovery.
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterQosChanged", w)});

  // Once discovered, a description leaves the flag and discovery names alone.
  DiscoverWriter(w, 1, "Square");
  watcher.Clear();
  monitor->DataProcess(0, Description(kWriterLayout, w, "Type2", "Topic2", "meta2", 3).Get());
  EXPECT_FALSE(writer->m_disposed);
  EXPECT_EQ(writer->GetTopicName(), "Square");
  EXPECT_EQ(writer->GetActualTopicName(), "Topic2");
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterQosChanged", w)});
}

TEST_F(TopicHandlersTest, RecordsForUnknownEntitiesOrOtherKindsAreDropped) {
  const Guid w = MakeGuid(0x37, 0x102), g = MakeGuid(0x38), unknown = MakeGuid(0x39, 0x107);
  DiscoverWriter(w);
  DiscoverParticipant(g);
  watcher.Clear();
  const size_t before = monitor->GetEntityList().size();

  // Reader statistics under a writer's GUID do not match its kind, so the writer's received
  // counters must stay zero.
  DDSMonitoring_SimpleDataReaderEntityStatistics readerStats{};  // for the writer's key
  std::memcpy(&readerStats.guid, &w, sizeof w);
  readerStats.recv_samples.count = 5;
  monitor->DataProcess(0, readerStats);
  // Writer statistics for a GUID that nothing registered.
  DDSMonitoring_SimpleDataWriterEntityStatistics writerStats{};  // unknown key
  std::memcpy(&writerStats.guid, &unknown, sizeof unknown);
  monitor->DataProcess(0, writerStats);
  // Statistics for a participant prefix that was never discovered.
  DDSMonitoring_SimpleDomainParticipantEntityStatistics participantStats{};  // unknown participant
  std::memcpy(participantStats.guid_prefix, MakeGuid(0x3A).prefix, 12);
  monitor->DataProcess(0, participantStats);
  // A reader description keyed by a writer GUID; applied, it would set the writer's full QoS flag
  // checked below.
  monitor->DataProcess(0, Description(kReaderLayout, w, "T", "T", "m", 1).Get());  // reader description, writer key
  // Writer statistics keyed by a participant's GUID.
  DDSMonitoring_SimpleDataWriterEntityStatistics participantKey{};  // a participant's key
  std::memcpy(&participantKey.guid, &g, sizeof g);
  monitor->DataProcess(0, participantKey);

  // None of these may create a record or reach the watcher.
  EXPECT_TRUE(watcher.Calls().empty());
  EXPECT_EQ(monitor->GetEntityList().size(), before);
  EXPECT_EQ(Find<WriterInfo>(w)->GetRecvSampleStats().count, 0u);
  EXPECT_FALSE(Find<WriterInfo>(w)->m_fullQos);
}

TEST_F(TopicHandlersTest, OneNotificationTakesEveryWaitingSample) {
  _dds_DataReader* reader = Reader("dds_DataWriterDescription");
  std::vector<Guid> writers;
  // More than one batch of 256.
  for (int i = 0; i < 300; ++i) {
    // The low GUID byte comes from i and prefix[11] from i >> 8, so all 300 GUIDs stay distinct
    // past 255.
    writers.push_back(MakeGuid(static_cast<uint8_t>(i), 0xC2));
    writers.back().prefix[11] = static_cast<uint8_t>(i >> 8);
    fake::Push(reader, Description(kWriterLayout, writers.back(), "T", "Topic", "m", i).Get());
  }
  fake::ClearLog();
  // A single notification loops over takes until one returns nothing.
  fake::Notify(reader);
  EXPECT_EQ(fake::QueuedSamples(reader), 0u);
  std::vector<std::string> expected;
  for (auto& w : writers) expected.push_back(Call("DataWriterDiscovered", w));
  EXPECT_EQ(watcher.Calls(), expected);  // in the order the takes returned them
  // Takes of at most 256: 256, then 44, then an empty one that ends the loop, giving three takes
  // but only two returned loans; the two sequences are made once per notification and deleted
  // once.
  EXPECT_EQ(fake::LogWith("take ").size(), 3u);  // 256 + 44, then empty
  EXPECT_EQ(fake::LogWith("return_loan ").size(), 2u);
  EXPECT_EQ(fake::LogWith("data_seq_delete").size(), 1u);
  EXPECT_EQ(fake::LogWith("info_seq_delete").size(), 1u);
}

TEST_F(TopicHandlersTest, AFailedTakeReturnsNoLoanAndInvalidSamplesAreSkipped) {
  _dds_DataReader* reader = Reader("dds_DataWriterDescription");
  const Guid valid = MakeGuid(0x70, 0xC2), invalid = MakeGuid(0x71, 0xC2);
  // The false marks this sample invalid; it is queued first, so a take returns it alongside the
  // valid one.
  fake::Push(reader, Description(kWriterLayout, invalid, "T", "Topic", "m", 1).Get(), false);
  fake::Push(reader, Description(kWriterLayout, valid, "T", "Topic", "m", 1).Get());
  // The next take fails: no loan exists to return, yet the sequences are still deleted and nothing
  // is dispatched.
  fake::FailTakes(reader, 1);
  fake::ClearLog();
  fake::Notify(reader);
  EXPECT_EQ(fake::LogWith("return_loan").size(), 0u);
  EXPECT_EQ(fake::LogWith("data_seq_delete").size(), 1u);
  EXPECT_EQ(fake::LogWith("info_seq_delete").size(), 1u);
  EXPECT_TRUE(watcher.Calls().empty());

  // The second notification takes both samples: the invalid one is skipped and the valid one
  // becomes a writer.
  fake::Notify(reader);
  EXPECT_EQ(monitor->FindEntityByGuid(invalid), nullptr);
  EXPECT_NE(monitor->FindEntityByGuid(valid), nullptr);
  EXPECT_EQ(watcher.Calls(), std::vector<std::string>{Call("DataWriterDiscovered", valid)});
}

TEST_F(TopicHandlersTest, AListenerWithoutContextDoesNothing) {
  _dds_DataReader* reader = Reader("dds_DataReaderDescription");
  // Without a context the listener has no monitor to feed, so it returns before taking and the
  // sample stays queued.
  dds_DataReader_set_listener_context(reader, nullptr);
  fake::Push(reader, Description(kReaderLayout, MakeGuid(0x72, 0xC7), "T", "Topic", "m", 1).Get());
  fake::ClearLog();
  fake::Notify(reader);
  EXPECT_TRUE(fake::LogWith("take").empty());
  EXPECT_EQ(fake::QueuedSamples(reader), 1u);
}

// The start takes nothing on the calling thread: the middleware's first
// notification, on its own thread, handles what was waiting (one taker per
// reader, so no older batch is applied after a newer one).
TEST_F(TopicHandlersTest, DataWaitingBeforeMonitoringStartsIsTakenAtTheFirstNotification) {
  // Getting the participant first lets samples wait in its builtin readers before monitoring
  // starts; `early` keeps it alive for the test.
  ParticipantRef early = ParticipantManager::GetInstance()->GetParticipant(8);
  _dds_DomainParticipant* p8 = fake::ParticipantOf(8);
  const Guid g = MakeGuid(0x73);
  const Guid w = MakeGuid(0x73, 0x102);
  _dds_DataReader* writers = fake::BuiltinReader(p8, "dds_DataWriterDescription");
  _dds_DataReader* participants = fake::BuiltinReader(p8, "dds_DomainParticipantDescription");
  fake::Push(writers, Description(kWriterLayout, w, "T", "Topic", "m", 1).Get());
  RawRecord<DDSMonitoring_DomainParticipantDescription> description;
  description.Put(0, g.prefix);
  description.Put(20, uint32_t{77});
  fake::Push(participants, description.Get());
  fake::ClearLog();
  // Starting only attaches listeners; the waiting samples are left for the notifications below.
  ASSERT_TRUE(monitor->StartMonitoring(8));
  EXPECT_TRUE(fake::LogWith("take").empty()) << "the start took from a monitoring reader";
  EXPECT_EQ(monitor->FindEntityByGuid(w), nullptr);
  fake::Notify(writers);
  // The participant description is held rather than applied, since no participant with that prefix
  // is known yet.
  fake::Notify(participants);
  EXPECT_NE(monitor->FindEntityByGuid(w), nullptr);
  // The participant description waits for the participant's discovery.
  fake::FireParticipant(p8, ParticipantData(g), LoopbackHandle());
  // Discovery applies the held description: process id 77, with the domain id of the watched
  // domain 8.
  EXPECT_EQ(Find<ParticipantInfo>(g)->m_processId, 77u);
  EXPECT_EQ(Find<ParticipantInfo>(g)->m_domainId, 8);
}

// Descriptions of participants that discovery has not announced are kept
// for a lease at most, and at most a bounded number per domain (the oldest
// go): made-up participants cannot grow them without end.
TEST_F(TopicHandlersTest, KeptParticipantDescriptionsAreBoundedAndExpire) {
  // The clock starts one hour past its epoch and moves only when the test changes `now`, so expiry
  // is checked to the millisecond.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  monitor->SetClock([&] { return now; });
  auto describe = [&](Guid const& g, uint32_t pid) {
    DDSMonitoring_DomainParticipantDescription d{};
    std::memcpy(d.guid_prefix, g.prefix, 12);
    d.process_id = pid;
    monitor->DataProcess(0, d);
  };
  // Returns 0xFFFFFFFF when no participant record exists, so a 0 means the record exists but no
  // held description was applied.
  auto pidAfterDiscovery = [&](Guid const& g) {
    DiscoverParticipant(g);
    auto p = Find<ParticipantInfo>(g);
    return p ? p->m_processId : 0xFFFFFFFFu;
  };
  // Expiry: kept for a lease, not longer.
  const Guid early = MakeGuid(0x21), late = MakeGuid(0x22);
  describe(early, 11);
  describe(late, 12);
  // Both descriptions were held at the same instant; one millisecond short of the lifetime, the
  // early one still applies.
  now += std::chrono::seconds(dds_MONITORING_PENDING_LIFETIME_SEC) - std::chrono::milliseconds(1);
  EXPECT_EQ(pidAfterDiscovery(early), 11u);
  // At exactly the lifetime the late one is gone: a description is kept only while younger than
  // the lifetime.
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(pidAfterDiscovery(late), 0u) << "an expired description applied";

  // The bound: one more than it allows, each of another made-up participant.
  const size_t bound = dds_MONITORING_MAX_PENDING_DESCRIPTIONS;
  // prefix[10] and prefix[11] carry i, so up to 65536 made-up participants stay distinct.
  auto guidOf = [](size_t i) {
    Guid g = MakeGuid(0x90);
    g.prefix[10] = static_cast<uint8_t>(i >> 8);
    g.prefix[11] = static_cast<uint8_t>(i);
    return g;
  };
  // bound + 1 descriptions of different participants: the first one is pushed out by the last.
  for (size_t i = 0; i <= bound; ++i) describe(guidOf(i), static_cast<uint32_t>(1000 + i));
  EXPECT_EQ(pidAfterDiscovery(guidOf(0)), 0u) << "the oldest stayed beyond the bound";
  EXPECT_EQ(pidAfterDiscovery(guidOf(1)), 1001u);
  EXPECT_EQ(pidAfterDiscovery(guidOf(bound)), static_cast<uint32_t>(1000 + bound));
}

// A watcher that looks the entity up again in its discovery and QoS-change
// operations, as it may (they run under the entity lock). On its first call it
// lets another thread try to take the entity lock and call discovery (entity
// lock, then dispatch lock) before it looks up.
class LookingWatcher : public AnyMonitorWatcher {
 public:
  // Keeps a reference only; the monitor must outlive the watcher's subscription.
  explicit LookingWatcher(Monitor& monitor) : m_monitor(monitor) {}
  // Each discovery and QoS-change call goes through LookUp, which calls back into the monitor from
  // within the dispatch.
  void OnDataWriterDiscovered(Guid const& g) override { LookUp(g); }
  void OnDataReaderDiscovered(Guid const& g) override { LookUp(g); }
  void OnDataWriterQosChanged(Guid const& g) override { LookUp(g); }
  void OnDataReaderQosChanged(Guid const& g) override { LookUp(g); }

  // The other thread: waits for the first watcher call, takes the entity
  // lock and, holding it, announces `writer` through discovery.
  void TakeTheLockDuringTheDispatch(_dds_DomainParticipant* participant, Guid const& writer) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // Starts only once a dispatch is in progress, so its lock attempt overlaps that dispatch.
      m_changed.wait(lock, [this] { return m_inDispatch; });
    }
    // Held until the method returns, so the discovery below runs with the entity lock taken first
    // and the dispatch after it.
    EntityReadLock held = m_monitor.LockEntities();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Set under the mutex, so the waiting LookUp sees it through its predicate and stops waiting
      // at once.
      m_otherHoldsTheLock = true;
    }
    m_changed.notify_all();
    EndpointData data;
    FillEndpoint(data, writer, "Square", "ShapeType");
    // Announces a writer while still holding the read lock; its OnDataWriterDiscovered comes back
    // into LookUp, which skips the wait because m_inDispatch is already set.
    m_monitor.OnRemotePublicationChanged(participant, data.publication, 1);
  }
  int Found() const { return m_found.load(); }

 private:
  void LookUp(Guid const& g) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      // Only the first call waits; later calls, including the one from the other thread's
      // discovery, go straight to the lookup.
      if (!m_inDispatch) {
        m_inDispatch = true;
        m_changed.notify_all();
        // The other thread gets the lock now unless this dispatch holds it;
        // then it cannot, and this call goes on after a while.
        m_changed.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_otherHoldsTheLock; });
      }
    }
    // Counts lookups that find the entity; the test needs at least two, the described entity and
    // the discovered one.
    if (m_monitor.FindEntityByGuid(g)) ++m_found;
  }

  Monitor& m_monitor;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Both flags change only under m_mutex and are waited on through m_changed.
  bool m_inDispatch = false;
  bool m_otherHoldsTheLock = false;
  // Atomic because LookUp runs both on the delivering thread and in the other thread's discovery.
  std::atomic<int> m_found{0};
};

// Writer and reader descriptions call their watchers under the entity lock,
// one notification and one record alike: a thread that takes the entity lock
// and then dispatches can never meet a description's dispatch that waits for
// the entity lock. Each case fails by its deadline (the process ends with a
// message) rather than hanging.
TEST_F(TopicHandlersTest, DescriptionWatchersRunUnderTheEntityLockSoNoDispatchWaitsForIt) {
  // `before` seeds the registry, so the third case's record updates a known writer (a QoS change)
  // instead of creating one; an empty function means nothing is seeded.
  struct Case {
    const char* name;
    std::function<void(Monitor&, Guid const&)> deliver;
    std::function<void(Monitor&, Guid const&)> before;  // what the registry holds first, if anything
  };
  // Delivers through the builtin reader as the middleware would: push, then notify on the calling
  // thread.
  auto notify = [this](const char* reader, auto const& record) {
    fake::Push(Reader(reader), record);
    fake::Notify(Reader(reader));
  };
  const Case cases[] = {
      {"new writer, one record",
       [](Monitor& m, Guid const& g) { m.DataProcess(0, Description(kWriterLayout, g, "T", "Topic", "m", 1).Get()); },
       {}},
      {"new reader, one record",
       [](Monitor& m, Guid const& g) { m.DataProcess(0, Description(kReaderLayout, g, "T", "Topic", "m", 1).Get()); },
       {}},
      {"known writer, one record",
       [](Monitor& m, Guid const& g) { m.DataProcess(0, Description(kWriterLayout, g, "T", "Topic", "m", 2).Get()); },
       [](Monitor& m, Guid const& g) { m.DataProcess(0, Description(kWriterLayout, g, "T", "Topic", "m", 1).Get()); }},
      {"new writer, notification",
       [&](Monitor&, Guid const& g) {
         notify("dds_DataWriterDescription", Description(kWriterLayout, g, "T", "Topic", "m", 1).Get());
       },
       {}},
      {"new reader, notification",
       [&](Monitor&, Guid const& g) {
         notify("dds_DataReaderDescription", Description(kReaderLayout, g, "T", "Topic", "m", 1).Get());
       },
       {}},
  };
  uint8_t seed = 0xA0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Reader cases are recognized by name and get a reader GUID of kind 0x107, the others a writer
    // of kind 0x102.
    const bool reader = std::string(c.name).find("reader") != std::string::npos;
    const Guid described = MakeGuid(seed++, reader ? 0x107 : 0x102);
    const Guid discovered = MakeGuid(seed++, 0x202);
    // Runs before the LookingWatcher is subscribed, so only the fixture's recorder sees the
    // seeding.
    if (c.before) c.before(*monitor, described);
    LookingWatcher looking(*monitor);
    monitor->Subscribe(&looking);
    // The other thread waits for the first watcher call, so the two threads may start in either
    // order.
    std::thread other([&] { looking.TakeTheLockDuringTheDispatch(participant, discovered); });
    std::thread delivering([&] { c.deliver(*monitor, described); });
    // Joins from an async task, so the test thread can wait with a deadline instead of blocking in
    // join.
    auto joined = std::async(std::launch::async, [&] {
      delivering.join();
      other.join();
    });
    if (joined.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      std::fprintf(stderr, "%s: the description's dispatch and a discovery under the entity lock wait for each other\n",
                   c.name);
      std::fflush(stderr);
      // Ends the process at once: returning would destroy joinable threads, and the future's
      // destructor would wait for the stuck task.
      std::_Exit(1);  // the two threads cannot be joined
    }
    // Unsubscribed before `looking` is destroyed at the end of the iteration, so the monitor keeps
    // no pointer to it.
    monitor->Unsubscribe(&looking);
    EXPECT_GE(looking.Found(), 2) << "the watcher found the records it was told of";
    // The other thread's discovery went through while it held the entity lock.
    EXPECT_NE(monitor->FindEntityByGuid(discovered), nullptr);
  }
}

}  // namespace
