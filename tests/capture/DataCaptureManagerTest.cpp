// The capture store on a test double of the middleware: ids, the start
// steps and their failures, the shared bound, the running index, queries,
// notifications (serialised, taken until empty, one handler call each),
// stop and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DataCaptureManager.h"
#include "StoreFake.h"

namespace {

// Reader QoS used by most starts: zero-initialised except for depth 16 and reliable reliability.
// Tests change the depth to check that the caller's QoS reaches the reader.
dds_DataReaderQos ReaderQos() {
  dds_DataReaderQos q{};
  q.history.depth = 16;
  q.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  return q;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { storefake::Reset(); }

  // Starts a capture with topic "Topic", type "Type", "meta-A" and domain 5 unless told otherwise.
  // Tests bind the new capture to its reader through LastReader right afterwards.
  CaptureStorageId Start(DataCaptureManager& store, const std::string& topic = "Topic",
                         const std::string& meta = "meta-A", unsigned domain = 5) {
    return store.StartCapture(domain, topic, "Type", meta, ReaderQos());
  }
  // The newest reader the fake has handed out; it is read right after a start, before any other
  // reader is made.
  static _dds_DataReader* LastReader() { return storefake::Readers().back(); }
  static std::vector<uint8_t> Bytes(uint8_t b, size_t n = 4) { return std::vector<uint8_t>(n, b); }
  // Drops every log line that begins with prefix (rfind at position 0 is a prefix test). This lets
  // a comparison ignore the participant calls.
  static std::vector<std::string> Without(std::vector<std::string> log, const std::string& prefix) {
    log.erase(std::remove_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }),
              log.end());
    return log;
  }
};

// Ids come out as 1, 2 and 3. The refused start returns 0 without using an id, and the id of a
// stopped capture is not given out again.
TEST_F(StoreTest, IdsStartAtOneAndAreNeverReused) {
  DataCaptureManager store;
  EXPECT_EQ(Start(store).Value(), 1u);
  storefake::SetRefuse(storefake::Refuse::Reader);
  EXPECT_EQ(Start(store).Value(), 0u);
  storefake::SetRefuse(storefake::Refuse::Nothing);
  const CaptureStorageId second = Start(store);
  EXPECT_EQ(second.Value(), 2u);
  store.StopCapture(second);
  EXPECT_EQ(Start(store).Value(), 3u);
}

struct FailureCase {
  const char* name;
  storefake::Refuse refuse;
  unsigned domain;
  std::vector<std::string> calls;  // the log, participant creation and deletion left out
};

class StartFailure : public StoreTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailure, GivesNoIdAndMakesOnlyTheCallsBefore) {
  const FailureCase& c = GetParam();
  DataCaptureManager store;
  storefake::SetRefuse(c.refuse);
  EXPECT_TRUE(store.StartCapture(c.domain, "Topic", "Type", "meta-A", ReaderQos()).IsNone());
  std::vector<std::string> log = Without(storefake::Log(), "create_participant");
  // Domain 233 lies outside 0 to 232, so no handle is made and nothing is released. For domain 5
  // the log ends with the release of the last handle, which deletes the participant's contents and
  // then the participant.
  if (c.domain <= 232) {
    // The failed start releases its handle of the participant, the last one.
    const std::vector<std::string> release = {"delete_contained_entities 5", "delete_participant 5"};
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), release);
    log.resize(log.size() - 2);
  }
  EXPECT_EQ(log, c.calls);
  storefake::SetRefuse(storefake::Refuse::Nothing);
  EXPECT_EQ(Start(store).Value(), 1u) << "the failure used no id";
}

// Each case refuses one step, and its expected log lists only the steps before it, which fixes the
// order: type support, register, topic, subscriber, reader. A refused subscriber still finalizes
// its QoS, and a refused reader is followed by deletion of its subscriber.
INSTANTIATE_TEST_SUITE_P(
    EachStep, StartFailure,
    ::testing::Values(
        FailureCase{"RefusedDomain", storefake::Refuse::Nothing, 233, {}},
        FailureCase{"TypeSupport", storefake::Refuse::TypeSupport, 5, {}},
        FailureCase{"Register", storefake::Refuse::Register, 5, {"create_type_support meta-A"}},
        FailureCase{"Topic", storefake::Refuse::Topic, 5, {"create_type_support meta-A", "register_type Type"}},
        FailureCase{"Subscriber", storefake::Refuse::Subscriber, 5,
                    {"create_type_support meta-A", "register_type Type", "create_topic Topic Type",
                     "subscriber qos finalized"}},
        FailureCase{"Reader", storefake::Refuse::Reader, 5,
                    {"create_type_support meta-A", "register_type Type", "create_topic Topic Type",
                     "create_subscriber", "subscriber qos finalized", "delete_subscriber"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ReaderGetsAllPartitionsTheCallersQosAndOnlyADataAvailableListener) {
  DataCaptureManager store;
  dds_DataReaderQos qos = ReaderQos();
  qos.history.depth = 7;
  ASSERT_FALSE(store.StartCapture(5, "Topic", "Type", "meta-A", qos).IsNone());
  _dds_DataReader* r = LastReader();
  // The capture subscriber's partition is the wildcard "*", so the reader can match writers in any
  // partition.
  EXPECT_EQ(storefake::SubscriberPartitions(r), std::vector<std::string>{"*"});
  EXPECT_EQ(storefake::CreationQos(r).history.depth, 7);
  EXPECT_EQ(storefake::CreationMask(r), 0x400u);
  dds_DataReaderListener l = storefake::CreationListener(r);
  EXPECT_NE(l.on_data_available, nullptr);
  EXPECT_EQ(l.on_requested_deadline_missed, nullptr);
  EXPECT_EQ(l.on_requested_incompatible_qos, nullptr);
  EXPECT_EQ(l.on_sample_rejected, nullptr);
  EXPECT_EQ(l.on_liveliness_changed, nullptr);
  EXPECT_EQ(l.on_subscription_matched, nullptr);
  EXPECT_EQ(l.on_sample_lost, nullptr);
}

// The bound is shared by all captures: 1024 samples in a fresh store. One A sample plus 1023 B
// samples fill it. The next B sample pushes out A's sample because it is the oldest, so the front
// then has index 2.
TEST_F(StoreTest, BoundDropsTheOldestSampleOfAnyCapture) {
  DataCaptureManager store;
  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  storefake::Push(ra, Bytes(1));
  storefake::Notify(ra);
  for (int i = 0; i < 1023; ++i) storefake::Push(rb, Bytes(2));
  storefake::Notify(rb);
  ASSERT_EQ(store.GetCapturedDataList(CaptureStorageId()).size(), 1024u);
  EXPECT_EQ(store.GetCapturedDataCount(a), 1u);
  storefake::Push(rb, Bytes(3));
  storefake::Notify(rb);
  EXPECT_EQ(store.GetCapturedDataList(CaptureStorageId()).size(), 1024u);
  EXPECT_EQ(store.GetCapturedDataCount(a), 0u) << "capture A's sample was the oldest";
  EXPECT_EQ(store.GetCapturedDataList(CaptureStorageId()).front().GetIndex(), 2u);
  // A smaller maximum removes at most one old sample per new one.
  EXPECT_TRUE(store.SetMaximumCapturedData(10));
  storefake::Push(rb, Bytes(4));
  storefake::Notify(rb);
  // After B's 1025th sample, 1024 samples are stored against a maximum of 10. The new sample
  // removes only one old one, so the count stays at 1024.
  EXPECT_EQ(store.GetCapturedDataCount(b), 1024u);
}

// Indexes count across all captures. A's two valid samples get 1 and 2, because the invalid one
// between them gets none, and B's sample gets 3. Clearing and stopping do not rewind the count, so
// capture C's first sample gets 4.
TEST_F(StoreTest, RunningIndexRisesOverAllCapturesAndSkipsInvalidSamples) {
  DataCaptureManager store;
  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  ASSERT_EQ(b.Value(), 2u);
  storefake::Push(ra, Bytes(1));
  storefake::Push(ra, {}, false);
  storefake::Push(ra, Bytes(2));
  storefake::Notify(ra);
  storefake::Push(rb, Bytes(3));
  storefake::Notify(rb);
  std::vector<CapturedData> all = store.GetCapturedDataList(CaptureStorageId());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].GetIndex(), 1u);
  EXPECT_EQ(all[1].GetIndex(), 2u);
  EXPECT_EQ(all[2].GetIndex(), 3u);
  EXPECT_EQ(all[2].GetStorageId(), b);
  store.ClearCapturedStorage(a);
  store.StopCapture(b);
  const CaptureStorageId c = Start(store, "C");
  storefake::Push(LastReader(), Bytes(4));
  storefake::Notify(LastReader());
  EXPECT_EQ(store.GetLatestData(c).GetIndex(), 4u);
}

TEST_F(StoreTest, QueriesByCaptureAndForAll) {
  DataCaptureManager store;
  // With nothing stored, the latest sample is an empty CapturedData: index 0, storage id 0 and no
  // bytes.
  EXPECT_EQ(store.GetLatestData(CaptureStorageId()).GetIndex(), 0u);
  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  CapturedData none = store.GetLatestData(a);
  EXPECT_EQ(none.GetIndex(), 0u);
  EXPECT_EQ(none.GetStorageId().Value(), 0u);
  EXPECT_EQ(none.GetRawData(), nullptr);
  EXPECT_EQ(none.GetRawDataSize(), 0u);
  // A writer guid and explicit sequence numbers show that sender and seq are kept for each sample.
  dds_Guid_t writer{};
  writer.prefix[0] = 0xAB;
  writer.entity_id = 0x102;
  storefake::Push(ra, {1, 2, 3}, true, writer, 77);
  storefake::Notify(ra);
  storefake::Push(rb, {9});
  storefake::Notify(rb);
  storefake::Push(ra, {4, 5}, true, writer, 78);
  storefake::Notify(ra);
  CapturedData latest = store.GetLatestData(a);
  // B's sample took index 2 between A's two samples, so A's newer one is 3.
  EXPECT_EQ(latest.GetIndex(), 3u);
  EXPECT_EQ(latest.GetSeq(), 78u);
  EXPECT_EQ(latest.GetSenderGuid().prefix[0], 0xAB);
  EXPECT_EQ(latest.GetSenderGuid().entityId, 0x102u);
  ASSERT_EQ(latest.GetRawDataSize(), 2u);
  EXPECT_EQ(latest.GetRawData()[0], 4);
  EXPECT_EQ(latest.GetRawData()[1], 5);
  std::vector<CapturedData> onlyA = store.GetCapturedDataList(a);
  ASSERT_EQ(onlyA.size(), 2u);
  EXPECT_EQ(onlyA[0].GetIndex(), 1u);
  EXPECT_EQ(onlyA[1].GetIndex(), 3u);
  // Copies share the bytes.
  CapturedData copy = latest;
  EXPECT_EQ(copy.GetRawData(), latest.GetRawData());
  EXPECT_EQ(store.GetCapturedDataList(CaptureStorageId()).size(), 3u);
  EXPECT_EQ(store.GetLatestData(b).GetIndex(), 2u);
}

// The query of what arrived after a given index: every capture, oldest
// first, with the oldest stored index; after samples aged out, were
// cleared from the middle, or when the store is empty.
TEST_F(StoreTest, SamplesAfterAnIndex) {
  DataCaptureManager store;
  auto indexes = [](const std::vector<CapturedData>& v) {
    std::vector<unsigned long> out;
    for (const CapturedData& d : v) out.push_back(d.GetIndex());
    return out;
  };
  using Indexes = std::vector<unsigned long>;
  // Starts at 99 so that the test can see the call overwrite it; an empty store reports 0.
  uint64_t oldest = 99;
  EXPECT_TRUE(store.GetCapturedDataAfter(0, &oldest).empty());
  EXPECT_EQ(oldest, 0u) << "empty store";

  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  // Alternating pushes interleave the captures: A gets 1, 3 and 5, and B gets 2, 4 and 6.
  for (int i = 0; i < 3; ++i) {
    storefake::Push(ra, Bytes(1));
    storefake::Notify(ra);
    storefake::Push(rb, Bytes(2));
    storefake::Notify(rb);
  }
  EXPECT_EQ(indexes(store.GetCapturedDataAfter(0, &oldest)), (Indexes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(oldest, 1u);
  std::vector<CapturedData> after4 = store.GetCapturedDataAfter(4);
  EXPECT_EQ(indexes(after4), (Indexes{5, 6}));
  EXPECT_EQ(after4[0].GetStorageId(), a);
  EXPECT_EQ(after4[1].GetStorageId(), b);
  // Asking after the newest index, or after one beyond it such as 100, gives nothing.
  EXPECT_TRUE(store.GetCapturedDataAfter(6, &oldest).empty());
  EXPECT_TRUE(store.GetCapturedDataAfter(100).empty());

  // Capture A's samples (1, 3, 5) leave from the middle.
  store.StopCapture(a);
  EXPECT_EQ(indexes(store.GetCapturedDataAfter(1, &oldest)), (Indexes{2, 4, 6}));
  EXPECT_EQ(oldest, 2u);
  EXPECT_EQ(indexes(store.GetCapturedDataAfter(4)), (Indexes{6}));

  // Aging out at a bound of 3.
  store.SetMaximumCapturedData(3);
  storefake::Push(rb, Bytes(3));
  storefake::Notify(rb);
  // Index 7 makes four stored samples against a bound of 3, so the oldest, 2, goes and 4 becomes
  // the oldest.
  EXPECT_EQ(indexes(store.GetCapturedDataAfter(0, &oldest)), (Indexes{4, 6, 7}));
  EXPECT_EQ(oldest, 4u);

  store.StopCapture(b);
  // Stopping the last capture empties the store, and the oldest index falls back to 0.
  EXPECT_TRUE(store.GetCapturedDataAfter(0, &oldest).empty());
  EXPECT_EQ(oldest, 0u);
}

// A zero-length valid sample still takes an index and is stored with size 0.
TEST_F(StoreTest, EmptySampleIsStoredWithAnIndex) {
  DataCaptureManager store;
  const CaptureStorageId a = Start(store);
  storefake::Push(LastReader(), {});
  storefake::Notify(LastReader());
  CapturedData s = store.GetLatestData(a);
  EXPECT_EQ(s.GetIndex(), 1u);
  EXPECT_EQ(s.GetRawDataSize(), 0u);
}

TEST_F(StoreTest, HandlerOncePerNotificationEvenForInvalidSamplesNotForAFailedTake) {
  DataCaptureManager store;
  std::vector<uint32_t> calls;
  CapturedData seenInHandler;
  store.SetDataReceivedHandler([&](CaptureStorageId id) {
    calls.push_back(id.Value());
    seenInHandler = store.GetLatestData(id);  // runs outside the list lock
  });
  const CaptureStorageId a = Start(store);
  _dds_DataReader* r = LastReader();
  // An invalid sample stores nothing, but its notification still calls the handler once.
  storefake::Push(r, {}, false);
  storefake::Notify(r);
  EXPECT_EQ(calls, std::vector<uint32_t>{a.Value()});
  // The next take fails once. The pushed sample stays waiting, and no handler call follows.
  storefake::FailTakes(r, 1);
  storefake::Push(r, Bytes(1));
  storefake::Notify(r);
  EXPECT_EQ(calls.size(), 1u) << "no handler call after a failed take";
  // 40 waiting samples: all taken in one notification, one handler call.
  for (int i = 0; i < 39; ++i) storefake::Push(r, Bytes(2));
  storefake::Notify(r);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(store.GetCapturedDataCount(a), 40u);
  // The handler saw index 40, so it ran after all 40 samples were stored; the invalid sample took
  // no index.
  EXPECT_EQ(seenInHandler.GetIndex(), 40u);
}

TEST_F(StoreTest, CapturesWithOneMetaStringShareOneTypeSupportAndDestructionDeletesThem) {
  {
    DataCaptureManager store;
    const CaptureStorageId a = Start(store, "A", "meta-A");
    const CaptureStorageId b = Start(store, "B", "meta-A");
    Start(store, "C", "meta-C");
    // A and B share meta-A, so the three captures need only two type supports.
    EXPECT_EQ(storefake::TypeSupportsCreated(), 2);
    EXPECT_EQ(store.GetTypeSupport(a), store.GetTypeSupport(b));
    EXPECT_EQ(store.GetTypeSupport(CaptureStorageId(99)), nullptr);
    // The log is cleared so that only the calls made by destruction are counted.
    storefake::ClearLog();
  }
  // Leaving the scope destroys the store. Each of the three readers has its listener context
  // cleared and is deleted, and no type support is left alive.
  EXPECT_EQ(storefake::TypeSupportsAlive(), 0);
  const std::vector<std::string> log = storefake::Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "set_listener_context null"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete_datareader"), 3);
}

TEST_F(StoreTest, StopDetachesDeletesAndDropsOnlyItsSamples) {
  DataCaptureManager store;
  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  storefake::Push(ra, Bytes(1));
  storefake::Notify(ra);
  storefake::Push(rb, Bytes(2));
  storefake::Notify(rb);
  // An unknown id changes nothing: both samples remain.
  store.StopCapture(CaptureStorageId(42));
  EXPECT_EQ(store.GetCapturedDataList(CaptureStorageId()).size(), 2u);
  storefake::ClearLog();
  store.StopCapture(a);
  // The listener context is cleared before the reader is deleted, and the subscriber is deleted
  // last. The participant deletion is filtered out of the comparison.
  EXPECT_EQ(Without(storefake::Log(), "delete_participant"),
            (std::vector<std::string>{"set_listener_context null", "delete_datareader", "delete_subscriber"}));
  EXPECT_TRUE(storefake::IsDeleted(ra));
  EXPECT_EQ(store.GetCapturedDataCount(a), 0u);
  EXPECT_EQ(store.GetCapturedDataCount(b), 1u);
  CaptureStorageDesc desc{};
  desc.domainId = 77;
  EXPECT_FALSE(store.GetCaptureStorageDesc(a, &desc));
  EXPECT_EQ(desc.domainId, 77u) << "left untouched";
}

TEST_F(StoreTest, DescriptorNamesTheCapture) {
  DataCaptureManager store;
  dds_DataReaderQos qos = ReaderQos();
  qos.history.depth = 9;
  const CaptureStorageId id = store.StartCapture(12, "Weather", "demo::Weather", "meta-W", qos);
  CaptureStorageDesc desc{};
  ASSERT_TRUE(store.GetCaptureStorageDesc(id, &desc));
  EXPECT_EQ(desc.domainId, 12u);
  EXPECT_EQ(desc.topicName, "Weather");
  EXPECT_EQ(desc.typeName, "demo::Weather");
  EXPECT_EQ(desc.typeSupport, store.GetTypeSupport(id));
  EXPECT_EQ(desc.readerQos.history.depth, 9);
  // The descriptor's QoS belongs to the caller, who finalizes it.
  dds_DataReaderQos_finalize(&desc.readerQos);
}

TEST_F(StoreTest, InstanceLifecycle) {
  // No instance exists before Initialize. A second Initialize keeps the first instance, and
  // Finalize clears it.
  EXPECT_EQ(DataCaptureManager::GetInstance(), nullptr);
  EXPECT_TRUE(DataCaptureManager::Initialize());
  DataCaptureManager* first = DataCaptureManager::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(DataCaptureManager::Initialize());
  EXPECT_EQ(DataCaptureManager::GetInstance(), first);
  DataCaptureManager::Finalize();
  EXPECT_EQ(DataCaptureManager::GetInstance(), nullptr);
}

// Two capture readers notifying from two threads at once: the shared take
// sequences are never lent twice, every sample gets its own index.
TEST_F(StoreTest, ConcurrentNotificationsAreSerialised) {
  DataCaptureManager store;
  // The bound is raised so that all 2000 samples fit without any aging out.
  store.SetMaximumCapturedData(100000);
  std::atomic<int> handlerCalls{0};
  store.SetDataReceivedHandler([&](CaptureStorageId) { ++handlerCalls; });
  const CaptureStorageId a = Start(store, "A");
  _dds_DataReader* ra = LastReader();
  const CaptureStorageId b = Start(store, "B");
  _dds_DataReader* rb = LastReader();
  constexpr int kRounds = 500;
  // Each round pushes two samples and then notifies once, so each capture receives 1000 samples.
  auto run = [](_dds_DataReader* r) {
    for (int i = 0; i < kRounds; ++i) {
      storefake::Push(r, {static_cast<uint8_t>(i)});
      storefake::Push(r, {static_cast<uint8_t>(i), 1});
      storefake::Notify(r);
    }
  };
  std::thread t1(run, ra);
  std::thread t2(run, rb);
  t1.join();
  t2.join();
  // Zero clashes means no two takes held the shared sequences at the same time.
  EXPECT_EQ(storefake::LoanClashes(), 0);
  std::vector<CapturedData> all = store.GetCapturedDataList(CaptureStorageId());
  ASSERT_EQ(all.size(), 4u * kRounds);
  std::set<unsigned long> indexes;
  for (const CapturedData& s : all) indexes.insert(s.GetIndex());
  // 2000 distinct indexes whose smallest is 1 and largest is 2000 can only be 1 to 2000 without
  // gaps.
  EXPECT_EQ(indexes.size(), all.size());
  EXPECT_EQ(*indexes.begin(), 1u);
  EXPECT_EQ(*indexes.rbegin(), all.size());
  EXPECT_EQ(store.GetCapturedDataCount(a), 2u * kRounds);
  EXPECT_EQ(store.GetCapturedDataCount(b), 2u * kRounds);
  // Only a lower bound is checked: at least one handler call per capture.
  EXPECT_GE(handlerCalls.load(), 2);
}

}  // namespace
