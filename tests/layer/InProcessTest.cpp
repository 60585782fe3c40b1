// Layer participants in one process: when discovery is delivered, what it
// leaves out, deletion, loaned takes and the ordering of descriptions.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "LayerTestSupport.h"
#include "Monitoring.h"
#include "Participant.h"
#include "RefusedRecords.h"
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

// What a participant of this process described just before it left is
// handed on before its departure is reported, although its writer went with
// it, even the description of an entity that discovery never announced
// (held until then); nothing of it is refused.
TEST(InProcess, WhatAParticipantDescribedBeforeLeavingPrecedesItsDeparture) {
  constexpr int d = 39;
  Recorder a(d);
  ASSERT_NE(a.Participant(), nullptr);
  const uint64_t refusedBefore = vaduzedi::RefusedRecords().Total();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A plain Cyclone participant describes one writer of its own, which
    // exists, and one which does not.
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
    const dds_entity_t userTopic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "Leaving", nullptr, nullptr);
    const dds_entity_t userWriter = dds_create_writer(pp, userTopic, nullptr, nullptr);
    ASSERT_GT(userWriter, 0);
    dds_guid_t own, existing;
    ASSERT_EQ(dds_get_guid(pp, &own), 0);
    ASSERT_EQ(dds_get_guid(userWriter, &existing), 0);
    const std::string prefix = PrefixText(own.v);
    dds_publication_matched_status_t st{};
    ASSERT_TRUE(a.WaitFor([&](const Recorder& r) {
      dds_get_publication_matched_status(writer, &st);
      bool seen = false;
      for (const auto& e : r.endpoints) seen = seen || (e.guid.substr(0, 24) == prefix && !e.gone);
      return st.current_count > 0 && seen;
    }));
    const std::string names[] = {"Existing" + std::to_string(round), "MadeUp" + std::to_string(round)};
    for (const std::string& name : names) {
      VaduzediMonitoring_DataWriterDescription desc;
      std::memset(&desc, 0, sizeof desc);
      std::memcpy(desc.guid.prefix, own.v, 12);
      desc.guid.entity_id = name[0] == 'E' ? (uint32_t{existing.v[12]} << 24) | (uint32_t{existing.v[13]} << 16) |
                                                 (uint32_t{existing.v[14]} << 8) | existing.v[15]
                                           : 0xa002;
      char type[] = "Leaving::Type";
      desc.type_name = type;
      desc.topic_name = const_cast<char*>(name.c_str());
      ASSERT_EQ(dds_write(writer, &desc), 0);
    }
    ASSERT_EQ(dds_wait_for_acks(writer, DDS_SECS(10)), 0);
    ASSERT_EQ(dds_delete(pp), 0);

    uint64_t gone = 0;
    ASSERT_TRUE(a.WaitFor([&](const Recorder& r) {
      for (const auto& p : r.participants)
        if (p.prefix == prefix && p.gone) gone = p.sequence;
      return gone != 0;
    }));
    std::lock_guard<std::mutex> lock(a.mutex);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const DescriptionEvent* described = nullptr;
      for (const auto& e : a.descriptions)
        if (e.topic_name == name) described = &e;
      ASSERT_NE(described, nullptr);
      EXPECT_LT(described->sequence, gone);
    }
  }
  // Whatever arrived has been handed on or refused by now.
  auto* layer = static_cast<vaduzedi::Participant*>(a.Participant());
  const uint64_t drains = layer->DrainRounds();
  ASSERT_TRUE(a.WaitFor([&](const Recorder&) { return layer->DrainRounds() >= drains + 2; }));
  EXPECT_EQ(vaduzedi::RefusedRecords().Total(), refusedBefore);
}

// An entity that comes and goes while the layer's event thread is busy is
// taken once, already gone, with its data: it is told as discovered, with
// that data, and then as gone. Its name, topic, partitions and user data are
// not lost. A monitoring writer whose discovery data was read (as the look-up
// of a sender does) before it went is taken twice, data and departure, and
// is told neither time.
TEST(InProcess, AnEntityThatCameAndWentWhileTheLayerWasBusyIsToldWhole) {
  constexpr int d = 51;
  Recorder a(d);
  ASSERT_NE(a.Participant(), nullptr);
  auto* layer = static_cast<vaduzedi::Participant*>(a.Participant());
  const dds_entity_t pp = dds_create_participant(d, nullptr, nullptr);
  ASSERT_GT(pp, 0);
  dds_guid_t ppGuid;
  ASSERT_EQ(dds_get_guid(pp, &ppGuid), 0);
  ASSERT_TRUE(a.WaitFor([&](const Recorder& r) {
    for (const auto& p : r.participants)
      if (p.prefix == PrefixText(ppGuid.v) && !p.gone) return true;
    return false;
  }));

  // Whether the layer's own Cyclone reader holds the entity's data, with the
  // entity in the given state; reading marks the data read.
  auto holds = [](dds_entity_t reader, const dds_guid_t& key, uint32_t instanceState) {
    void* buf[64] = {nullptr};
    dds_sample_info_t info[64];
    const dds_return_t n =
        dds_read_mask(reader, buf, info, 64, 64, DDS_ANY_SAMPLE_STATE | DDS_ANY_VIEW_STATE | instanceState);
    bool held = false;
    for (dds_return_t i = 0; i < n; ++i)
      held = held || (info[i].valid_data && std::memcmp(static_cast<const dds_guid_t*>(buf[i])->v, key.v, 16) == 0);
    if (n > 0) dds_return_loan(reader, buf, n);
    return held;
  };
  auto holdsGone = [&](dds_entity_t reader, const dds_guid_t& key) {
    return holds(reader, key, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
  };
  auto waitUntil = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  };

  dds_guid_t writerGuid, briefGuid, senderGuid;
  {
    // The event thread waits in a discovery callback while the test holds
    // the recorder's lock.
    std::unique_lock<std::mutex> busy(a.mutex);
    const dds_entity_t busyTopic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "Busy", nullptr, nullptr);
    ASSERT_GT(dds_create_writer(pp, busyTopic, nullptr, nullptr), 0);
    ASSERT_TRUE(waitUntil([&] {
      return a.discoveryCallbacksBegun.load() > static_cast<int>(a.participants.size() + a.endpoints.size());
    }));

    // Meanwhile a writer and a participant come and go.
    const dds_entity_t topic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "Brief", nullptr, nullptr);
    dds_qos_t* q = dds_create_qos();
    const char* partitions[] = {"P"};
    dds_qset_partition(q, 1, partitions);
    const dds_entity_t pub = dds_create_publisher(pp, q, nullptr);
    dds_delete_qos(q);
    const dds_entity_t writer = dds_create_writer(pub, topic, nullptr, nullptr);
    ASSERT_GT(writer, 0);
    ASSERT_EQ(dds_get_guid(writer, &writerGuid), 0);
    ASSERT_EQ(dds_delete(writer), 0);

    q = dds_create_qos();
    const char userData[] = "name=brief";
    dds_qset_userdata(q, userData, sizeof userData - 1);
    const dds_entity_t brief = dds_create_participant(d, q, nullptr);
    dds_delete_qos(q);
    ASSERT_GT(brief, 0);
    ASSERT_EQ(dds_get_guid(brief, &briefGuid), 0);
    ASSERT_EQ(dds_delete(brief), 0);

    // A monitoring writer, its discovery data read while it is alive.
    const dds_entity_t monitoringTopic = dds_create_topic(pp, &VaduzediMonitoring_DataWriterDescription_desc,
                                                          "dds_DataWriterDescription", nullptr, nullptr);
    const dds_entity_t sender = dds_create_writer(pp, monitoringTopic, nullptr, nullptr);
    ASSERT_GT(sender, 0);
    ASSERT_EQ(dds_get_guid(sender, &senderGuid), 0);
    ASSERT_TRUE(waitUntil([&] { return holds(layer->Infra().publication_reader, senderGuid, DDS_ALIVE_INSTANCE_STATE); }));
    ASSERT_EQ(dds_delete(sender), 0);

    ASSERT_TRUE(waitUntil([&] {
      return holdsGone(layer->Infra().publication_reader, writerGuid) &&
             holdsGone(layer->Infra().participant_reader, briefGuid) &&
             holdsGone(layer->Infra().publication_reader, senderGuid);
    }));
  }

  auto textOf = [](const dds_guid_t& g) {
    dds_Guid_t layerGuid;
    std::memcpy(layerGuid.prefix, g.v, 12);
    layerGuid.entity_id =
        (uint32_t{g.v[12]} << 24) | (uint32_t{g.v[13]} << 16) | (uint32_t{g.v[14]} << 8) | g.v[15];
    return GuidText(layerGuid);
  };
  const std::string writerText = textOf(writerGuid);
  const std::string briefText = PrefixText(briefGuid.v);
  ASSERT_TRUE(a.WaitFor([&](const Recorder& r) {
    bool writerGone = false, briefGone = false;
    for (const auto& e : r.endpoints) writerGone = writerGone || (e.guid == writerText && e.gone);
    for (const auto& p : r.participants) briefGone = briefGone || (p.prefix == briefText && p.gone);
    return writerGone && briefGone;
  }));
  std::lock_guard<std::mutex> lock(a.mutex);
  std::vector<EndpointEvent> writerEvents;
  for (const auto& e : a.endpoints)
    if (e.guid == writerText) writerEvents.push_back(e);
  ASSERT_EQ(writerEvents.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(writerEvents[i].gone, i == 1);
    EXPECT_TRUE(writerEvents[i].writer);
    EXPECT_EQ(writerEvents[i].topic, "Brief");
    EXPECT_EQ(writerEvents[i].partitions, std::vector<std::string>{"P"});
  }
  std::vector<ParticipantEvent> briefEvents;
  for (const auto& p : a.participants)
    if (p.prefix == briefText) briefEvents.push_back(p);
  ASSERT_EQ(briefEvents.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(briefEvents[i].gone, i == 1);
    EXPECT_EQ(briefEvents[i].user_data, "name=brief");
  }
  EXPECT_LT(briefEvents[0].sequence, briefEvents[1].sequence);
  EXPECT_LT(writerEvents[0].sequence, writerEvents[1].sequence);
  // The monitoring writer went in the same take as the others.
  const std::string senderText = textOf(senderGuid);
  for (const auto& e : a.endpoints) EXPECT_NE(e.guid, senderText) << "the monitoring writer was told, gone " << e.gone;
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

namespace {

// Threads of this process with the given name.
int ThreadsNamed(const std::string& name) {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string comm;
    if (std::getline(in, comm) && comm == name) n++;
  }
  closedir(dir);
  return n;
}

// Polls until `want` threads have the name (they name themselves once
// running); returns the last count.
int WaitForThreadsNamed(const std::string& name, int want) {
  int n = ThreadsNamed(name);
  for (int i = 0; i < 100 && n != want; i++) {
    std::this_thread::sleep_for(50ms);
    n = ThreadsNamed(name);
  }
  return n;
}

}  // namespace

// Application participants start no event thread and share the process's
// one publisher thread, which still publishes every participant's
// statistics once a second; the event thread starts with the listener
// context, and a deleted participant's publishing stops.
TEST(InProcess, ApplicationParticipantsShareOnePublisherThread) {
  constexpr int d = 27;
  Recorder monitor(d);
  // The monitor's own event thread, and those of earlier tests' monitors.
  const int eventsBefore = WaitForThreadsNamed("vdz-events", 1);
  ASSERT_GE(eventsBefore, 1);
  std::vector<std::unique_ptr<Recorder>> apps;
  for (int i = 0; i < 4; i++)
    apps.push_back(std::make_unique<Recorder>(d, false, ("app" + std::to_string(i)).c_str(), /*setContext=*/false));
  for (const auto& app : apps) ASSERT_NE(app->Participant(), nullptr);
  EXPECT_EQ(WaitForThreadsNamed("vdz-monitor", 1), 1);
  std::this_thread::sleep_for(200ms);  // a thread started now would be named by then
  EXPECT_EQ(ThreadsNamed("vdz-events"), eventsBefore);

  // Each application participant's statistics arrive, again and again, at
  // about one second apart.
  auto statisticsOf = [](const Recorder& r, const std::string& prefix) {
    std::vector<int64_t> durations;
    for (const auto& s : r.statistics)
      if (s.topic == 3 && s.guid.substr(0, 24) == prefix) durations.push_back(s.duration_us);
    return durations;
  };
  std::vector<std::string> prefixes;
  for (const auto& app : apps) prefixes.push_back(PrefixOf(app->Participant()));
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) {
    for (const auto& prefix : prefixes)
      if (statisticsOf(r, prefix).size() < 3) return false;
    return true;
  }));
  {
    std::lock_guard<std::mutex> lock(monitor.mutex);
    for (const auto& prefix : prefixes) {
      const std::vector<int64_t> durations = statisticsOf(monitor, prefix);
      for (size_t i = 1; i < durations.size(); i++) EXPECT_GT(durations[i], durations[i - 1]) << prefix;
      const int64_t meanPeriodUs = (durations.back() - durations.front()) / int64_t(durations.size() - 1);
      EXPECT_GT(meanPeriodUs, 700000) << prefix;
      EXPECT_LT(meanPeriodUs, 1500000) << prefix;
    }
  }

  apps[0]->SetContext();
  EXPECT_EQ(WaitForThreadsNamed("vdz-events", eventsBefore + 1), eventsBefore + 1);

  // A deleted participant's statistics stop; the others' go on.
  ASSERT_EQ(apps[1]->Delete(), 0);
  std::this_thread::sleep_for(500ms);
  size_t deletedCount, otherCount;
  {
    std::lock_guard<std::mutex> lock(monitor.mutex);
    deletedCount = statisticsOf(monitor, prefixes[1]).size();
    otherCount = statisticsOf(monitor, prefixes[2]).size();
  }
  ASSERT_TRUE(monitor.WaitFor(
      [&](const Recorder& r) { return statisticsOf(r, prefixes[2]).size() >= otherCount + 2; }));
  std::lock_guard<std::mutex> lock(monitor.mutex);
  EXPECT_EQ(statisticsOf(monitor, prefixes[1]).size(), deletedCount);
  EXPECT_EQ(ThreadsNamed("vdz-monitor"), 1);
}

// The layer's monitoring writers never wait: a write that a reader of this
// process rejects (its resource limits full) fails at once instead of
// holding up every participant's round on the one publisher thread.
TEST(InProcess, MonitoringWritersNeverBlock) {
  constexpr int d = 48;
  Recorder app(d, false, "neverblocks", false);
  ASSERT_NE(app.Participant(), nullptr);
  const auto& writers = static_cast<vaduzedi::Participant*>(app.Participant())->Infra().writers;
  for (dds_entity_t w : writers) {
    dds_qos_t* q = dds_create_qos();
    ASSERT_EQ(dds_get_qos(w, q), DDS_RETCODE_OK);
    dds_reliability_kind_t kind = DDS_RELIABILITY_BEST_EFFORT;
    dds_duration_t blocking = -1;
    EXPECT_TRUE(dds_qget_reliability(q, &kind, &blocking));
    dds_delete_qos(q);
    EXPECT_EQ(kind, DDS_RELIABILITY_RELIABLE);
    EXPECT_EQ(blocking, 0);
  }
}

// Shutdown leaves the event thread's handle in place until the participant
// is destroyed: another thread may still ask whether it runs on that thread
// while the participant shuts down, and after.
TEST(InProcess, AskingForTheEventThreadWhileTheParticipantShutsDown) {
  constexpr int d = 49;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::shared_ptr<vaduzedi::Participant> p =
        vaduzedi::Participant::Create(d, *dds_PARTICIPANT_QOS_DEFAULT, vaduzedi::DiscoveryCallbacks());
    ASSERT_TRUE(p);
    p->SetListenerContext(&round);  // starts the event thread
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::atomic<int> onEventThread{0};
    std::thread asker([&] {
      while (!stop.load()) {
        if (p->OnEventThread()) onEventThread.fetch_add(1);
        asked.fetch_add(1);
      }
    });
    while (asked.load() == 0) std::this_thread::yield();
    p->Shutdown();
    const int afterShutdown = asked.load();
    while (asked.load() < afterShutdown + 100) std::this_thread::yield();
    stop.store(true);
    asker.join();
    EXPECT_EQ(onEventThread.load(), 0);
  }
}

// A description that a reader of the application's process refuses (its
// resource limits full) fails to be written; it is written again at each
// scan until it is not refused: the writers never block, so a failed write
// is not the end of it. (The other readers of the process may have had it
// before the refusal: the count of what the monitor receives tells.)
TEST(InProcess, ARefusedDescriptionIsWrittenAgainAtTheNextScans) {
  constexpr int d = 50;
  Recorder monitor(d);
  Recorder app(d, false, "refusing", false);
  ASSERT_NE(app.Participant(), nullptr);
  // The monitor's readers are made by its event thread. They must exist
  // before the refusing reader: the writer delivers to its readers in the
  // order they came, and a refused write reaches none that come after.
  auto* monitorLayer = static_cast<vaduzedi::Participant*>(monitor.Participant());
  ASSERT_NE(monitorLayer, nullptr);
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder&) { return monitorLayer->HasReaders(); }));
  auto* layer = static_cast<vaduzedi::Participant*>(app.Participant());
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(app.Participant());
  const dds_entity_t descriptions =
      dds_get_topic(layer->Infra().writers[static_cast<int>(vaduzedi::MonitoringTopic::WriterDescription)]);
  ASSERT_GT(descriptions, 0);
  // Keeps every writer description, at most one, and is never read.
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
  dds_qset_resource_limits(q, 1, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED);
  const dds_data_representation_id_t xcdr2[] = {DDS_DATA_REPRESENTATION_XCDR2};
  dds_qset_data_representation(q, 1, xcdr2);
  const dds_entity_t refusing = dds_create_reader(pp, descriptions, q, nullptr);
  dds_delete_qos(q);
  ASSERT_GT(refusing, 0);

  auto descriptionsOf = [](const Recorder& r, const char* topic) {
    size_t n = 0;
    for (const auto& e : r.descriptions) n += e.topic == 1 && e.topic_name == topic ? 1 : 0;
    return n;
  };
  const dds_entity_t first = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "FillsTheReader", nullptr, nullptr);
  ASSERT_GT(dds_create_writer(pp, first, nullptr, nullptr), 0);
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) { return descriptionsOf(r, "FillsTheReader") == 1; }));

  const dds_entity_t second = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "Refused", nullptr, nullptr);
  ASSERT_GT(dds_create_writer(pp, second, nullptr, nullptr), 0);
  // Refused, and written again at the scans that follow.
  EXPECT_TRUE(monitor.WaitFor([&](const Recorder& r) { return descriptionsOf(r, "Refused") >= 3; }))
      << "a refused description was not written again";
  ASSERT_EQ(dds_delete(refusing), DDS_RETCODE_OK);
  {
    std::lock_guard<std::mutex> lock(monitor.mutex);
    EXPECT_EQ(descriptionsOf(monitor, "FillsTheReader"), 1u) << "a description that was not refused was written again";
  }
}
