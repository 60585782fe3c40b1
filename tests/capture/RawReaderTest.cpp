// Capture readers in one process: types registered from meta strings,
// repeatable topics, subscribers with partitions, raw takes with the
// extended sample info, the time-based filter, and reader deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dds/dds.h>

#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "EndpointMetaString.h"
#include "GuidUtil.h"
#include "LayerApi.h"
#include "RawReader.h"

using captest_support::MetaOf;
using namespace std::chrono_literals;

namespace {

// Each test has a domain of its own: ctest runs them in parallel.
int DomainOf(const std::string& test) {
  // Each name's index i gives it domain 60 + i, so the eight names here get domains 60 to 67. For
  // example, "TypesAndTopicsCanBeMadeAgain" at index 1 gets 61. Moving a name changes its domain.
  static const char* const kTests[] = {
      "EndpointMetaStringMakesATypeSupportThatDecodesTheWritersSamples",
      "TypesAndTopicsCanBeMadeAgain",
      "CapturesKeyedAndKeylessWritersInAnyPartitionWithWriterGuids",
      "WriterGuidStaysKnownAfterTheWriterHasGone",
      "TimeBasedFilterDropsSamplesThatComeTooSoon",
      "DeleteWaitsForAListenerCallInFlightAndTypeSupportMayGoFirst",
      "ReaderCannotBeDeletedFromItsOwnListener",
      "TimeBasedFilterIsPerInstanceOfAKeyedTopic",
  };
  for (size_t i = 0; i < sizeof kTests / sizeof kTests[0]; ++i)
    if (test == kTests[i]) return 60 + static_cast<int>(i);
  // Every test not listed falls back to domain 69, so two such tests running in parallel would
  // share a domain.
  return 69;
}

// A layer participant and a plain Cyclone participant in the same domain.
class RawReaderTest : public ::testing::Test {
 protected:
  // The layer participant and the Cyclone participant join the same domain, so writers made by
  // Writer are discovered by readers made on the layer participant. A failing ASSERT ends SetUp
  // early, and the checks in TearDown then release only what was made.
  void SetUp() override {
    domain = DomainOf(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An empty property list, ended by a null name and value pair.
    static const dds_Property none[] = {{nullptr, nullptr}};
    participant = dds_DomainParticipantFactory_create_participant_w_props(
        dds_DomainParticipantFactory_get_instance(), domain, dds_PARTICIPANT_QOS_DEFAULT, nullptr, 0, none);
    ASSERT_NE(participant, nullptr);
    // dds_create_participant returns a positive handle on success and a negative error code on
    // failure, which is why the check is ASSERT_GT and not a null check.
    cyclone = dds_create_participant(domain, nullptr, nullptr);
    ASSERT_GT(cyclone, 0);
  }
  // Deleting the Cyclone participant also deletes the topics, publishers and writers made under it
  // by Writer. The type supports recorded by Support are released last.
  void TearDown() override {
    if (cyclone > 0) dds_delete(cyclone);
    if (participant) dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), participant);
    for (_dds_TypeSupport* ts : supports) dds_TypeSupport_delete(ts);
  }

  // Only a non-null type support is recorded. A failed create returns null for the test's own
  // ASSERT to catch, and TearDown never deletes null.
  _dds_TypeSupport* Support(const std::string& meta) {
    _dds_TypeSupport* ts = dds_TypeSupport_create(meta.c_str());
    if (ts) supports.push_back(ts);
    return ts;
  }

  // A null partition keeps the copied default partition list. The strdup'd name belongs to q, and
  // q is finalized only after create_subscriber has returned.
  _dds_Subscriber* Subscriber(const char* partition = "*") {
    dds_SubscriberQos q{};
    dds_SubscriberQos_copy(&q, dds_SUBSCRIBER_QOS_DEFAULT);
    if (partition) dds_StringSeq_add(&q.partition.name, dds_strdup(partition));
    _dds_Subscriber* s = dds_DomainParticipant_create_subscriber(participant, &q, nullptr, 0);
    dds_SubscriberQos_finalize(&q);
    return s;
  }

  // Builds the capture reader's QoS: reliable, keep-last 16, the 27 bytes of the user-data text
  // without its terminating NUL, and a time-based filter converted from milliseconds. For example,
  // 300 becomes {0, 300000000} and 1500 becomes {1, 500000000}. The default 0 gives no separation.
  // Callers finalize the returned QoS.
  static dds_DataReaderQos CaptureQos(int32_t separationMs = 0) {
    dds_DataReaderQos q{};
    dds_DataReaderQos_copy(&q, dds_DATAREADER_QOS_DEFAULT);
    q.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
    q.history.kind = dds_KEEP_LAST_HISTORY_QOS;
    q.history.depth = 16;
    std::memcpy(q.user_data.value, "vaduzedi monitor subscriber", 27);
    q.user_data.size = 27;
    q.time_based_filter.minimum_separation = {separationMs / 1000, static_cast<uint32_t>(separationMs % 1000) * 1000000u};
    return q;
  }

  // Makes a Cyclone writer with reliable delivery (1 s maximum blocking) and keep-all history.
  // With a partition, the writer goes under a new publisher in that partition. Without one, it
  // goes directly under the participant in the default partition. Handles are not checked here, so
  // a failure shows up later in WaitMatched or dds_write.
  dds_entity_t Writer(const dds_topic_descriptor_t& desc, const char* topic, const char* partition = nullptr) {
    dds_entity_t t = dds_create_topic(cyclone, &desc, topic, nullptr, nullptr);
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
    dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
    dds_entity_t pub = 0;
    if (partition) {
      dds_qos_t* pq = dds_create_qos();
      dds_qset_partition1(pq, partition);
      pub = dds_create_publisher(cyclone, pq, nullptr);
      dds_delete_qos(pq);
    }
    // pub stays 0 when no partition was given and is negative if the publisher failed; either case
    // falls back to the participant.
    dds_entity_t w = dds_create_writer(pub > 0 ? pub : cyclone, t, q, nullptr);
    dds_delete_qos(q);
    return w;
  }

  // Polls every 10 ms, up to 500 times (about 5 s), until the writer's current matched count
  // reaches count. A failing status call counts as not yet matched. Returns false on timeout.
  static bool WaitMatched(dds_entity_t writer, uint32_t count) {
    for (int i = 0; i < 500; ++i) {
      dds_publication_matched_status_t st;
      if (dds_get_publication_matched_status(writer, &st) == 0 && st.current_count >= count) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  int domain = 0;
  _dds_DomainParticipant* participant = nullptr;
  dds_entity_t cyclone = 0;
  std::vector<_dds_TypeSupport*> supports;
};

// The two vectors run in parallel: bytes[i] and infos[i] describe the same taken sample.
struct Taken {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<dds_SampleInfo> infos;
};

// Takes everything, through sequences made with capacity 1.
Taken TakeAll(_dds_DataReader* reader) {
  // The loop ends at the first non-zero return code, whether that is no data or an error, and the
  // caller cannot tell which. Each round takes at most 16 samples.
  Taken out;
  dds_DataSeq* data = dds_DataSeq_create(1);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(1);
  dds_UnsignedLongSeq* lengths = dds_UnsignedLongSeq_create(1);
  while (dds_DataReader_raw_take_w_sampleinfoex(reader, nullptr, data, infos, lengths, 16, 0xffff, 0xffff, 0xffff) == 0) {
    const uint32_t n = dds_DataSeq_length(data);
    void** items = dds_DataSeq_get_array(data);
    dds_SampleInfoEx* si = dds_SampleInfoSeq_get_array(infos);
    unsigned long* len = dds_UnsignedLongSeq_get_array(lengths);
    for (uint32_t i = 0; i < n; ++i) {
      const auto* b = static_cast<const uint8_t*>(items[i]);
      // len[i] is the byte length of items[i]. The bytes must be copied now, because the buffers
      // belong to the loan returned below.
      out.bytes.emplace_back(b, b + len[i]);
      out.infos.push_back(si[i]);
    }
    // The loan is returned every round, so the same three sequences can be taken into again.
    EXPECT_EQ(dds_DataReader_raw_return_loan(reader, data, infos, lengths), 0);
  }
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
  dds_UnsignedLongSeq_delete(lengths);
  return out;
}

// Repeats TakeAll until at least count samples have arrived or the timeout passes, sleeping 10 ms
// between short rounds. It can return more than count when a round overshoots, or fewer on
// timeout, so callers check the size.
Taken TakeUntil(_dds_DataReader* reader, size_t count, std::chrono::milliseconds timeout = 5000ms) {
  Taken all;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (all.bytes.size() < count && std::chrono::steady_clock::now() < end) {
    Taken t = TakeAll(reader);
    all.bytes.insert(all.bytes.end(), t.bytes.begin(), t.bytes.end());
    all.infos.insert(all.infos.end(), t.infos.begin(), t.infos.end());
    if (all.bytes.size() < count) std::this_thread::sleep_for(10ms);
  }
  return all;
}

bool SameGuid(const dds_Guid_t& a, const dds_Guid_t& b) { return vaduzedi::GuidEqual()(a, b); }

// Converts a local Cyclone entity's GUID with GuidFromCyclone, so it can be compared through
// SameGuid with the writer_guid found in a SampleInfo.
dds_Guid_t GuidOf(dds_entity_t e) {
  dds_guid_t g;
  dds_get_guid(e, &g);
  return vaduzedi::GuidFromCyclone(g);
}

TEST_F(RawReaderTest, EndpointMetaStringMakesATypeSupportThatDecodesTheWritersSamples) {
  // The meta string comes from a Cyclone writer's endpoint. The test then checks that a type
  // support made from it decodes an XCDR2 little-endian sample of that writer's type.
  dds_entity_t w = Writer(captest_Plain_desc, "PlainTopic");
  std::string meta;
  ASSERT_TRUE(vaduzedi::EndpointMetaString(w, meta));
  // rfind(x, 0) == 0 is a starts-with check; here the meta string must begin with the type name
  // followed by ";1;".
  EXPECT_EQ(meta.rfind("captest::Plain;1;", 0), 0u);
  _dds_TypeSupport* ts = Support(meta);
  ASSERT_NE(ts, nullptr);
  captest_Plain sample{};
  sample.id = 5;
  sample.text = const_cast<char*>("x");
  sample.pick._d = 1;
  sample.pick._u.number = 4;
  const std::string text = captest_support::Render(
      ts, captest_support::Serialize(captest_Plain_desc, &sample, captest_support::Encoding::Xcdr2Le));
  // The rendered text lists members in declaration order. Here id is 5 and flag keeps its zero
  // value, so it renders as false.
  EXPECT_EQ(text.rfind("id: 5\nflag: false\n", 0), 0u) << text;
  // Discriminator 1 selects the number branch, rendered indented under pick.
  EXPECT_NE(text.find("pick:\n  _d: 1\n  number: 4\n"), std::string::npos) << text;
  // A keyless writer's meta string says so.
  dds_entity_t k = Writer(captest_Keyless_desc, "KeylessTopic");
  ASSERT_TRUE(vaduzedi::EndpointMetaString(k, meta));
  EXPECT_EQ(meta.rfind("captest::Keyless;0;", 0), 0u);
}

TEST_F(RawReaderTest, TypesAndTopicsCanBeMadeAgain) {
  // Registering the same name twice succeeds both times. Creating the same topic name and type
  // twice returns the same pointer. Registering one support under a second name works, but the
  // existing topic name cannot be reused with the other type.
  _dds_TypeSupport* ts = Support(MetaOf(captest_Plain_desc));
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(dds_DomainParticipant_create_topic(participant, "T", "captest::Plain", dds_TOPIC_QOS_DEFAULT, nullptr, 0), nullptr)
      << "no topic before the type is registered";
  EXPECT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Plain"), 0);
  EXPECT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Plain"), 0);
  dds_Topic* t1 = dds_DomainParticipant_create_topic(participant, "T", "captest::Plain", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  dds_Topic* t2 = dds_DomainParticipant_create_topic(participant, "T", "captest::Plain", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(dds_TypeSupport_register_type(ts, participant, "Other"), 0);
  EXPECT_EQ(dds_DomainParticipant_create_topic(participant, "T", "Other", dds_TOPIC_QOS_DEFAULT, nullptr, 0), nullptr)
      << "a topic name of another type";
  // A null type support or a null participant must give a non-zero return code.
  EXPECT_NE(dds_TypeSupport_register_type(nullptr, participant, "X"), 0);
  EXPECT_NE(dds_TypeSupport_register_type(ts, nullptr, "X"), 0);
}

// Counts data-available callbacks. It is atomic because the listener may run on another thread
// than the test.
std::atomic<int> g_notifications{0};
void CountNotification(_dds_DataReader*) { ++g_notifications; }

TEST_F(RawReaderTest, CapturesKeyedAndKeylessWritersInAnyPartitionWithWriterGuids) {
  _dds_TypeSupport* plain = Support(MetaOf(captest_Plain_desc));
  _dds_TypeSupport* keyless = Support(MetaOf(captest_Keyless_desc));
  ASSERT_EQ(dds_TypeSupport_register_type(plain, participant, "captest::Plain"), 0);
  ASSERT_EQ(dds_TypeSupport_register_type(keyless, participant, "captest::Keyless"), 0);
  dds_Topic* tp = dds_DomainParticipant_create_topic(participant, "PlainTopic", "captest::Plain", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  dds_Topic* tk = dds_DomainParticipant_create_topic(participant, "KeylessTopic", "captest::Keyless", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  ASSERT_NE(tp, nullptr);
  ASSERT_NE(tk, nullptr);
  // Partition "*" lets the readers match the default-partition writer and the writers in "A" and
  // "fleet/a" alike.
  _dds_Subscriber* sub = Subscriber("*");
  ASSERT_NE(sub, nullptr);
  dds_DataReaderListener listener{};
  listener.on_data_available = CountNotification;
  dds_DataReaderQos qos = CaptureQos();
  // Only rp gets a listener with the data-available mask; rk has neither, to show a reader without
  // a listener still captures.
  _dds_DataReader* rp = dds_Subscriber_create_datareader(sub, tp, &qos, &listener, dds_DATA_AVAILABLE_STATUS);
  _dds_DataReader* rk = dds_Subscriber_create_datareader(sub, tk, &qos, nullptr, 0);
  ASSERT_NE(rp, nullptr);
  ASSERT_NE(rk, nullptr);

  dds_entity_t inDefault = Writer(captest_Plain_desc, "PlainTopic");
  dds_entity_t inA = Writer(captest_Plain_desc, "PlainTopic", "A");
  dds_entity_t keylessWriter = Writer(captest_Keyless_desc, "KeylessTopic", "fleet/a");
  ASSERT_TRUE(WaitMatched(inDefault, 1));
  ASSERT_TRUE(WaitMatched(inA, 1));
  ASSERT_TRUE(WaitMatched(keylessWriter, 1));

  // Reset after matching, so only notifications from the writes below are counted.
  g_notifications = 0;
  captest_Plain p{};
  p.text = const_cast<char*>("from default");
  p.id = 1;
  ASSERT_EQ(dds_write(inDefault, &p), 0);
  p.text = const_cast<char*>("from A");
  p.id = 2;
  ASSERT_EQ(dds_write(inA, &p), 0);
  p.id = 3;
  ASSERT_EQ(dds_write(inA, &p), 0);
  uint8_t payload[3] = {7, 8, 9};
  captest_Keyless k{};
  k.counter = 11;
  k.payload._length = k.payload._maximum = 3;
  // payload lives on the stack; dds_write serializes the sample, so the array only needs to
  // outlive the call.
  k.payload._buffer = payload;
  ASSERT_EQ(dds_write(keylessWriter, &k), 0);

  // Three samples are expected: id 1 from the default-partition writer, then ids 2 and 3 from the
  // writer in "A".
  Taken plainSamples = TakeUntil(rp, 3);
  ASSERT_EQ(plainSamples.bytes.size(), 3u);
  EXPECT_GE(g_notifications.load(), 1);
  std::vector<std::string> texts;
  for (size_t i = 0; i < 3; ++i) {
    const dds_SampleInfo& si = plainSamples.infos[i];
    EXPECT_TRUE(si.valid_data);
    EXPECT_EQ(si.sequence_number, 0u) << "same-process delivery has no RTPS sequence number";
    const std::string text = captest_support::Render(plain, plainSamples.bytes[i]);
    texts.push_back(text);
    // Both writers share one topic, so the rendered text decides which writer's GUID the sample
    // must carry.
    const bool fromA = text.find("text: \"from A\"") != std::string::npos;
    EXPECT_TRUE(SameGuid(si.writer_guid, GuidOf(fromA ? inA : inDefault))) << text;
  }
  EXPECT_EQ(texts[0].rfind("id: 1\n", 0), 0u);
  Taken keylessSamples = TakeUntil(rk, 1);
  ASSERT_EQ(keylessSamples.bytes.size(), 1u);
  EXPECT_EQ(captest_support::Render(keyless, keylessSamples.bytes[0]),
            "counter: 11\npayload: (3 items)\n  [0]: 0x07\n  [1]: 0x08\n  [2]: 0x09\n");
  EXPECT_TRUE(SameGuid(keylessSamples.infos[0].writer_guid, GuidOf(keylessWriter)));

  // The capture reader's own description carries the registered meta string.
  std::string readerMeta;
  // FindReader maps the layer handle to the vaduzedi reader object. The cast checks that it is a
  // RawReader, and Cyclone() gives its underlying entity, whose meta string must equal the one
  // registered.
  auto raw = std::dynamic_pointer_cast<vaduzedi::RawReader>(vaduzedi::FindReader(rp));
  ASSERT_TRUE(raw);
  ASSERT_TRUE(vaduzedi::EndpointMetaString(raw->Cyclone(), readerMeta));
  EXPECT_EQ(readerMeta, MetaOf(captest_Plain_desc));

  // The topic description and the QoS the reader was made with.
  dds_TopicDescription* d = dds_DataReader_get_topicdescription(rp);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(dds_TopicDescription_get_name(d), "PlainTopic");
  EXPECT_STREQ(dds_TopicDescription_get_type_name(d), "captest::Plain");
  dds_DataReaderQos got{};
  // The returned QoS must show the values from CaptureQos, including the 27 user-data bytes.
  ASSERT_EQ(dds_DataReader_get_qos(rp, &got), 0);
  EXPECT_EQ(got.history.depth, 16);
  EXPECT_EQ(got.reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
  EXPECT_EQ(got.user_data.size, 27u);
  EXPECT_EQ(std::memcmp(got.user_data.value, "vaduzedi monitor subscriber", 27), 0);
  dds_DataReaderQos_finalize(&got);

  // A subscriber with readers cannot be deleted. Deleting rk a second time fails. Once both
  // readers are gone, the subscriber deletion succeeds.
  EXPECT_EQ(dds_DomainParticipant_delete_subscriber(participant, sub), dds_RETCODE_PRECONDITION_NOT_MET);
  EXPECT_EQ(dds_Subscriber_delete_datareader(sub, rp), 0);
  EXPECT_EQ(dds_Subscriber_delete_datareader(sub, rk), 0);
  EXPECT_NE(dds_Subscriber_delete_datareader(sub, rk), 0);
  EXPECT_EQ(dds_DomainParticipant_delete_subscriber(participant, sub), 0);
  dds_DataReaderQos_finalize(&qos);
}

TEST_F(RawReaderTest, WriterGuidStaysKnownAfterTheWriterHasGone) {
  // Both samples are written and given 100 ms to arrive before the writer is deleted, then another
  // 100 ms passes before the take. The writer GUID must still be reported on every valid sample.
  _dds_TypeSupport* ts = Support(MetaOf(captest_Keyless_desc));
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Keyless"), 0);
  dds_Topic* t = dds_DomainParticipant_create_topic(participant, "Gone", "captest::Keyless", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  _dds_Subscriber* sub = Subscriber();
  dds_DataReaderQos qos = CaptureQos();
  _dds_DataReader* r = dds_Subscriber_create_datareader(sub, t, &qos, nullptr, 0);
  ASSERT_NE(r, nullptr);
  dds_entity_t w = Writer(captest_Keyless_desc, "Gone");
  ASSERT_TRUE(WaitMatched(w, 1));
  const dds_Guid_t writerGuid = GuidOf(w);
  captest_Keyless k{};
  k.counter = 1;
  ASSERT_EQ(dds_write(w, &k), 0);
  k.counter = 2;
  ASSERT_EQ(dds_write(w, &k), 0);
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(dds_delete(w), 0);
  std::this_thread::sleep_for(100ms);
  Taken got = TakeAll(r);
  size_t valid = 0;
  for (size_t i = 0; i < got.infos.size(); ++i) {
    // Invalid samples, such as those that may follow the writer's deletion, are skipped. Only the
    // two data samples are counted.
    if (!got.infos[i].valid_data) continue;
    ++valid;
    EXPECT_TRUE(SameGuid(got.infos[i].writer_guid, writerGuid));
  }
  EXPECT_EQ(valid, 2u);
  dds_DataReaderQos_finalize(&qos);
}

TEST_F(RawReaderTest, TimeBasedFilterDropsSamplesThatComeTooSoon) {
  _dds_TypeSupport* ts = Support(MetaOf(captest_Keyless_desc));
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Keyless"), 0);
  dds_Topic* t = dds_DomainParticipant_create_topic(participant, "Filtered", "captest::Keyless", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  _dds_Subscriber* sub = Subscriber();
  // 300 ms separation, with depth 100 so that history depth cannot be what drops samples. Counters
  // 0 to 9 are written back to back, so only 0 passes. Counter 10 comes 400 ms later and passes.
  // The 50 ms sleep gives it time to arrive.
  dds_DataReaderQos qos = CaptureQos(300);
  qos.history.depth = 100;
  _dds_DataReader* r = dds_Subscriber_create_datareader(sub, t, &qos, nullptr, 0);
  ASSERT_NE(r, nullptr);
  dds_entity_t w = Writer(captest_Keyless_desc, "Filtered");
  ASSERT_TRUE(WaitMatched(w, 1));
  captest_Keyless k{};
  for (uint32_t i = 0; i < 10; ++i) {
    k.counter = i;
    ASSERT_EQ(dds_write(w, &k), 0);
  }
  std::this_thread::sleep_for(400ms);
  k.counter = 10;
  ASSERT_EQ(dds_write(w, &k), 0);
  std::this_thread::sleep_for(50ms);
  Taken got = TakeAll(r);
  ASSERT_EQ(got.bytes.size(), 2u) << "the first of the burst and the one 400 ms later";
  EXPECT_EQ(captest_support::Render(ts, got.bytes[0]).rfind("counter: 0\n", 0), 0u);
  EXPECT_EQ(captest_support::Render(ts, got.bytes[1]).rfind("counter: 10\n", 0), 0u);
  dds_DataReaderQos_finalize(&qos);
}

// Three instances written round-robin, sooner after one another than the
// separation: each instance has a filter of its own, so the first sample
// of each passes and the next ones of the same instance within the
// separation do not; after the separation each passes again.
TEST_F(RawReaderTest, TimeBasedFilterIsPerInstanceOfAKeyedTopic) {
  _dds_TypeSupport* ts = Support(MetaOf(captest_Sample_desc));
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Sample"), 0);
  dds_Topic* t = dds_DomainParticipant_create_topic(participant, "Instances", "captest::Sample", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  _dds_Subscriber* sub = Subscriber();
  dds_DataReaderQos qos = CaptureQos(300);
  qos.history.depth = 100;
  // Same 300 ms filter and depth 100 as the keyless case, but here the instance key decides which
  // samples share a filter.
  _dds_DataReader* r = dds_Subscriber_create_datareader(sub, t, &qos, nullptr, 0);
  ASSERT_NE(r, nullptr);
  dds_entity_t w = Writer(captest_Sample_desc, "Instances");
  ASSERT_TRUE(WaitMatched(w, 1));
  uint64_t counter = 0;
  auto write = [&](int32_t id) {
    captest_Sample s{};
    s.id = id;
    s.counter = ++counter;
    s.text = const_cast<char*>("x");
    ASSERT_EQ(dds_write(w, &s), 0);
  };
  for (int32_t id : {1, 2, 3, 1, 2, 3}) write(id);  // counters 1..6
  std::this_thread::sleep_for(400ms);
  for (int32_t id : {3, 1}) write(id);  // counters 7, 8
  std::this_thread::sleep_for(50ms);
  Taken got = TakeAll(r);
  std::vector<uint64_t> counters;
  for (const auto& bytes : got.bytes) {
    const std::string text = captest_support::Render(ts, bytes);
    const size_t at = text.find("counter: ");
    ASSERT_NE(at, std::string::npos) << text;
    // at + 9 skips the nine characters of "counter: ", and stoull stops at the newline that
    // follows the number.
    counters.push_back(std::stoull(text.substr(at + 9)));
  }
  // Counters 4, 5 and 6 repeat ids 1, 2 and 3 within 300 ms and are dropped. Counters 7 (id 3) and
  // 8 (id 1) come after 400 ms and pass.
  EXPECT_EQ(counters, (std::vector<uint64_t>{1, 2, 3, 7, 8}))
      << "the first sample of each instance, and each again after the separation";
  dds_DataReaderQos_finalize(&qos);
}

// g_inListener is set on entry and g_listenerDone after the 300 ms sleep. Together they show
// whether deletion returned before the listener finished.
std::atomic<bool> g_inListener{false};
std::atomic<bool> g_listenerDone{false};
void SlowListener(_dds_DataReader*) {
  g_inListener = true;
  std::this_thread::sleep_for(300ms);
  g_listenerDone = true;
}

TEST_F(RawReaderTest, DeleteWaitsForAListenerCallInFlightAndTypeSupportMayGoFirst) {
  // Created directly rather than through Support, so TearDown does not delete it again after the
  // early delete below.
  _dds_TypeSupport* ts = dds_TypeSupport_create(MetaOf(captest_Keyless_desc).c_str());
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Keyless"), 0);
  dds_Topic* t = dds_DomainParticipant_create_topic(participant, "Slow", "captest::Keyless", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  dds_TypeSupport_delete(ts);  // the registration and topic do not depend on it
  _dds_Subscriber* sub = Subscriber();
  dds_DataReaderQos qos = CaptureQos();
  dds_DataReaderListener listener{};
  listener.on_data_available = SlowListener;
  _dds_DataReader* r = dds_Subscriber_create_datareader(sub, t, &qos, &listener, dds_DATA_AVAILABLE_STATUS);
  ASSERT_NE(r, nullptr);
  dds_entity_t w = Writer(captest_Keyless_desc, "Slow");
  ASSERT_TRUE(WaitMatched(w, 1));
  g_inListener = false;
  g_listenerDone = false;
  captest_Keyless k{};
  std::thread writer([&] { dds_write(w, &k); });  // a local write runs the listener on this thread
  while (!g_inListener) std::this_thread::sleep_for(1ms);
  // The main thread deletes while the listener is still sleeping on the writer thread, so this
  // call must block until the listener returns.
  EXPECT_EQ(dds_Subscriber_delete_datareader(sub, r), 0);
  EXPECT_TRUE(g_listenerDone.load());
  // Joined only after the check, so g_listenerDone is read while the writer thread may still be
  // inside dds_write.
  writer.join();
  dds_DataReaderQos_finalize(&qos);
}

// Globals because the listener receives only the reader pointer. -1 marks that the listener has
// not stored a return code yet.
_dds_Subscriber* g_selfSubscriber = nullptr;
std::atomic<int> g_selfDeleteResult{-1};
void DeleteSelf(_dds_DataReader* reader) { g_selfDeleteResult = dds_Subscriber_delete_datareader(g_selfSubscriber, reader); }

TEST_F(RawReaderTest, ReaderCannotBeDeletedFromItsOwnListener) {
  _dds_TypeSupport* ts = Support(MetaOf(captest_Keyless_desc));
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "captest::Keyless"), 0);
  dds_Topic* t = dds_DomainParticipant_create_topic(participant, "Self", "captest::Keyless", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  g_selfSubscriber = Subscriber();
  dds_DataReaderQos qos = CaptureQos();
  dds_DataReaderListener listener{};
  listener.on_data_available = DeleteSelf;
  // The listener tries to delete its own reader through the subscriber held in g_selfSubscriber.
  _dds_DataReader* r = dds_Subscriber_create_datareader(g_selfSubscriber, t, &qos, &listener, dds_DATA_AVAILABLE_STATUS);
  ASSERT_NE(r, nullptr);
  dds_entity_t w = Writer(captest_Keyless_desc, "Self");
  ASSERT_TRUE(WaitMatched(w, 1));
  captest_Keyless k{};
  g_selfDeleteResult = -1;
  ASSERT_EQ(dds_write(w, &k), 0);  // runs the listener on this thread
  // Waits up to 200 × 10 ms in case the listener runs on another thread and not inside dds_write.
  for (int i = 0; i < 200 && g_selfDeleteResult.load() == -1; ++i) std::this_thread::sleep_for(10ms);
  // The delete from inside the listener must be refused, and the reader must survive it so the
  // delete from outside can succeed.
  EXPECT_EQ(g_selfDeleteResult.load(), dds_RETCODE_PRECONDITION_NOT_MET);
  EXPECT_EQ(dds_Subscriber_delete_datareader(g_selfSubscriber, r), 0);
  dds_DataReaderQos_finalize(&qos);
}

}  // namespace
