// Layer participants in one process: when discovery is delivered, what it
// leaves out, deletion, loaned takes and the ordering of descriptions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "LayerTestSupport.h"
#include "Monitoring.h"
#include "vaduzedi_cyclone.h"

using namespace layertest;
using namespace std::chrono_literals;

namespace {

bool Sees(const Recorder& r, const std::string& userData) {
  for (const auto& p : r.participants)
    if (p.user_data == userData && !p.gone) return true;
  return false;
}

std::string PrefixOf(_dds_DomainParticipant* p) {
  dds_guid_t g;
  dds_get_guid(vaduzedi_DomainParticipant_get_cyclone_participant(p), &g);
  return PrefixText(g.v);
}

}  // namespace

// Nothing is delivered before the listener context is set, nor from inside
// a create call; the participant's own entities and the monitoring-topic
// endpoints of other participants are never reported.
TEST(InProcess, DiscoveryStartsWithTheListenerContextAndSkipsOwnEntities) {
  constexpr int d = 20;
  const int nullBefore = NullContextCallbacks();
  Recorder a(d, true, "a", /*setContext=*/false);
  Recorder b(d, true, "b");
  ASSERT_NE(a.Participant(), nullptr);
  ASSERT_NE(b.Participant(), nullptr);
  ASSERT_TRUE(b.WaitFor([](const Recorder& r) { return Sees(r, "name=a;namespace=/test;"); }));
  // b discovered a long ago; a has had every chance to call out early.
  std::this_thread::sleep_for(1s);
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    EXPECT_TRUE(a.participants.empty());
    EXPECT_TRUE(a.endpoints.empty());
  }
  EXPECT_EQ(NullContextCallbacks(), nullBefore);

  a.SetContext();
  ASSERT_TRUE(a.WaitFor([](const Recorder& r) { return Sees(r, "name=b;namespace=/test;"); }));

  // An endpoint of a's own participant is not reported to a, but to b.
  const dds_entity_t app = vaduzedi_DomainParticipant_get_cyclone_participant(a.Participant());
  const dds_entity_t topic = dds_create_topic(app, &VaduzediMonitoring_Guid_desc, "OwnTopic", nullptr, nullptr);
  ASSERT_GT(dds_create_writer(app, topic, nullptr, nullptr), 0);
  ASSERT_TRUE(b.WaitFor([](const Recorder& r) {
    for (const auto& e : r.endpoints)
      if (e.topic == "OwnTopic") return true;
    return false;
  }));
  // Wait for b's descriptions to reach a: by then a's own writer would
  // have been reported too.
  ASSERT_TRUE(a.WaitFor([&](const Recorder& r) {
    for (const auto& e : r.descriptions)
      if (e.topic == 0 && e.guid == PrefixOf(b.Participant())) return true;
    return false;
  }));
  std::lock_guard<std::mutex> lock(a.mutex);
  const std::string own = PrefixOf(a.Participant());
  for (const auto& p : a.participants) {
    EXPECT_NE(p.prefix, own);
    EXPECT_FALSE(p.in_create_call);
    EXPECT_TRUE(p.record_ok);
  }
  for (const auto& e : a.endpoints) {
    EXPECT_NE(e.guid.substr(0, 24), own);
    EXPECT_NE(e.topic.rfind("dds_", 0), 0u) << e.topic;
    EXPECT_NE(e.topic.rfind("DCPS", 0), 0u) << e.topic;
  }
  for (const auto& e : a.descriptions) EXPECT_NE(e.guid.substr(0, 24), own);
}

// After delete_participant returns, no callback of that participant runs,
// although the other participant keeps creating and deleting endpoints.
TEST(InProcess, NoCallbackAfterDeleteReturns) {
  constexpr int d = 21;
  Recorder a(d);
  Recorder b(d, false, "b");
  const dds_entity_t bpp = vaduzedi_DomainParticipant_get_cyclone_participant(b.Participant());
  const dds_entity_t topic = dds_create_topic(bpp, &VaduzediMonitoring_Guid_desc, "Churn", nullptr, nullptr);
  ASSERT_GT(topic, 0);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      dds_entity_t w = dds_create_writer(bpp, topic, nullptr, nullptr);
      std::this_thread::sleep_for(2ms);
      dds_delete(w);
    }
  });
  ASSERT_TRUE(a.WaitFor([](const Recorder& r) {
    size_t n = 0;
    for (const auto& e : r.endpoints)
      if (e.topic == "Churn") n++;
    return n >= 10;
  }));
  EXPECT_EQ(a.Delete(), 0);
  std::this_thread::sleep_for(1s);
  stop = true;
  churn.join();
  std::lock_guard<std::mutex> lock(a.mutex);
  EXPECT_EQ(a.callbacksAfterDelete, 0);
}

// Loaned takes return at most the asked number, whatever capacity the
// sequences were made with; a loan must be returned before the next take.
TEST(InProcess, TakeReturnsAtMostMaxSamples) {
  constexpr int d = 22;
  Recorder a(d, /*attachMonitoring=*/false);
  Recorder b(d, false, "b");
  _dds_DataReader* reader = dds_Subscriber_get_contained_datareader_by_name(
      dds_DomainParticipant_get_builtin_subscriber(a.Participant()), "dds_DomainParticipantEntityStatistics");
  ASSERT_NE(reader, nullptr);
  dds_DataSeq* data = dds_DataSeq_create(1);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(1);
  bool sawTwo = false;
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!sawTwo && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2500ms);  // statistics come once a second
    int rc = dds_DataReader_take(reader, data, infos, 2, 0xffff, 0xffff, 0xffff);
    if (rc != 0) {
      EXPECT_EQ(dds_DataSeq_length(data), 0u);
      continue;
    }
    ASSERT_LE(dds_DataSeq_length(data), 2u);
    sawTwo = dds_DataSeq_length(data) == 2;
    for (uint32_t i = 0; i < dds_DataSeq_length(data); i++) {
      ASSERT_NE(dds_DataSeq_get(data, i), nullptr);
      ASSERT_TRUE(dds_SampleInfoSeq_get(infos, i)->valid_data);
    }
    // No second take while the loan is out.
    EXPECT_NE(dds_DataReader_take(reader, data, infos, 2, 0xffff, 0xffff, 0xffff), 0);
    EXPECT_EQ(dds_DataReader_return_loan(reader, data, infos), 0);
    EXPECT_EQ(dds_DataSeq_length(data), 0u);
    EXPECT_NE(dds_DataReader_return_loan(reader, data, infos), 0);
  }
  EXPECT_TRUE(sawTwo);
  // Sequences made with capacity 8, a take of up to 16.
  dds_DataSeq* data8 = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos8 = dds_SampleInfoSeq_create(8);
  std::this_thread::sleep_for(2500ms);
  if (dds_DataReader_take(reader, data8, infos8, 16, 0xffff, 0xffff, 0xffff) == 0) {
    EXPECT_GE(dds_DataSeq_length(data8), 1u);
    EXPECT_LE(dds_DataSeq_length(data8), 16u);
    // Deleting the sequences with the loan still out frees it.
  }
  dds_DataSeq_delete(data8);
  dds_SampleInfoSeq_delete(infos8);
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
}

// A description of an entity that discovery never announces is held for
// about a second, then delivered anyway (its participant is known: it sent
// the description).
TEST(InProcess, DescriptionWithoutDiscoveryIsDeliveredAfterTheHold) {
  constexpr int d = 23;
  Recorder a(d);
  ASSERT_NE(a.Participant(), nullptr);
  // A plain Cyclone participant writes a description of a made-up writer.
  const dds_entity_t pp = dds_create_participant(d, nullptr, nullptr);
  ASSERT_GT(pp, 0);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_durability(q, DDS_DURABILITY_TRANSIENT_LOCAL);
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 1);
  const dds_entity_t topic =
      dds_create_topic(pp, &VaduzediMonitoring_DataWriterDescription_desc, "dds_DataWriterDescription", q, nullptr);
  const dds_entity_t writer = dds_create_writer(pp, topic, q, nullptr);
  dds_delete_qos(q);
  ASSERT_GT(writer, 0);
  // Let the reader match before writing.
  dds_publication_matched_status_t st{};
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (st.current_count == 0 && std::chrono::steady_clock::now() < deadline) {
    dds_get_publication_matched_status(writer, &st);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GT(st.current_count, 0u);
  VaduzediMonitoring_DataWriterDescription desc;
  std::memset(&desc, 0, sizeof desc);
  dds_guid_t own;
  ASSERT_EQ(dds_get_guid(pp, &own), 0);
  std::memcpy(desc.guid.prefix, own.v, 12);
  desc.guid.entity_id = 0xa002;  // a writer that does not exist
  char type[] = "Fake::Type", name[] = "FakeTopic";
  desc.type_name = type;
  desc.topic_name = name;
  desc.meta_string = nullptr;
  desc.qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  const auto written = std::chrono::steady_clock::now();
  ASSERT_EQ(dds_write(writer, &desc), 0);
  ASSERT_TRUE(a.WaitFor([](const Recorder& r) {
    for (const auto& e : r.descriptions)
      if (e.topic_name == "FakeTopic") return true;
    return false;
  }));
  const auto elapsed = std::chrono::steady_clock::now() - written;
  EXPECT_GE(elapsed, 900ms);
  std::lock_guard<std::mutex> lock(a.mutex);
  for (const auto& e : a.descriptions) {
    if (e.topic_name != "FakeTopic") continue;
    EXPECT_EQ(e.type, "Fake::Type");
    EXPECT_EQ(e.reliability, dds_RELIABLE_RELIABILITY_QOS);
    EXPECT_TRUE(e.meta_null);
  }
  dds_delete(pp);
}

// A writer's description is published when it appears and again when its
// QoS changes.
TEST(InProcess, DescriptionIsRepublishedWhenTheQosChanges) {
  constexpr int d = 24;
  Recorder a(d);
  Recorder b(d, false, "b");
  const dds_entity_t bpp = vaduzedi_DomainParticipant_get_cyclone_participant(b.Participant());
  const dds_entity_t topic = dds_create_topic(bpp, &VaduzediMonitoring_Guid_desc, "Changing", nullptr, nullptr);
  dds_qos_t* q = dds_create_qos();
  dds_qset_userdata(q, "first", 5);
  const dds_entity_t writer = dds_create_writer(bpp, topic, q, nullptr);
  ASSERT_GT(writer, 0);
  auto described = [](const std::string& userData) {
    return [userData](const Recorder& r) {
      for (const auto& e : r.descriptions)
        if (e.topic == 1 && e.topic_name == "Changing" && e.user_data == userData) return true;
      return false;
    };
  };
  ASSERT_TRUE(a.WaitFor(described("first")));
  dds_qset_userdata(q, "second", 6);
  ASSERT_EQ(dds_set_qos(writer, q), DDS_RETCODE_OK);
  dds_delete_qos(q);
  EXPECT_TRUE(a.WaitFor(described("second")));
}

// A description that arrived while the reader's listener had no context is
// delivered once the context is set, without waiting for new samples.
TEST(InProcess, WaitingDescriptionIsDeliveredWhenTheReaderContextIsSet) {
  constexpr int d = 25;
  Recorder a(d, /*attachMonitoring=*/false);
  a.AttachMonitoring(/*withContext=*/false);
  Recorder b(d, false, "b");
  const dds_entity_t bpp = vaduzedi_DomainParticipant_get_cyclone_participant(b.Participant());
  const dds_entity_t topic = dds_create_topic(bpp, &VaduzediMonitoring_Guid_desc, "Waiting", nullptr, nullptr);
  ASSERT_GT(dds_create_writer(bpp, topic, nullptr, nullptr), 0);
  ASSERT_TRUE(a.WaitFor([](const Recorder& r) {
    for (const auto& e : r.endpoints)
      if (e.topic == "Waiting") return true;
    return false;
  }));
  std::this_thread::sleep_for(2s);  // the description is published and queued meanwhile
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    EXPECT_TRUE(a.descriptions.empty());
  }
  a.SetMonitoringContext();
  EXPECT_TRUE(a.WaitFor([](const Recorder& r) {
    for (const auto& e : r.descriptions)
      if (e.topic == 1 && e.topic_name == "Waiting") return true;
    return false;
  }));
}

// delete_contained_entities removes the builtin readers' listeners and
// contexts; the readers stay and are found again by name.
TEST(InProcess, DeleteContainedEntitiesRemovesTheMonitoringListeners) {
  constexpr int d = 26;
  Recorder a(d);
  Recorder b(d, false, "b");
  ASSERT_TRUE(a.WaitFor([](const Recorder& r) { return !r.statistics.empty(); }));
  _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(a.Participant());
  _dds_DataReader* before = dds_Subscriber_get_contained_datareader_by_name(builtin, "dds_DataWriterDescription");
  ASSERT_EQ(dds_DomainParticipant_delete_contained_entities(a.Participant()), 0);
  EXPECT_EQ(dds_DomainParticipant_get_builtin_subscriber(a.Participant()), builtin);
  EXPECT_EQ(dds_Subscriber_get_contained_datareader_by_name(builtin, "dds_DataWriterDescription"), before);
  EXPECT_EQ(dds_DataReader_get_listener_context(before), nullptr);
  // A listener call already running when the listeners went may finish.
  std::this_thread::sleep_for(500ms);
  size_t count;
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    count = a.statistics.size();
  }
  std::this_thread::sleep_for(2500ms);  // statistics keep coming once a second
  std::lock_guard<std::mutex> lock(a.mutex);
  EXPECT_EQ(a.statistics.size(), count);
}
