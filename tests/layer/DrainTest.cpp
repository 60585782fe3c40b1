// Where the monitoring readers live and how their records are drained: an
// application participant (listener context never set) reads nobody's
// records yet publishes its own; a monitor's readers hand records on in
// batches, every record once, within a couple of drain periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDispatcher.h"
#include "LayerTestSupport.h"
#include "Monitoring.h"
#include "Participant.h"
#include "vaduzedi_cyclone.h"

using namespace layertest;
using namespace std::chrono_literals;

namespace {

const char* const kMonitoringTopicNames[] = {
    "dds_DomainParticipantDescription",      "dds_DataWriterDescription",      "dds_DataReaderDescription",
    "dds_DomainParticipantEntityStatistics", "dds_DataWriterEntityStatistics", "dds_DataReaderEntityStatistics",
};

bool IsMonitoringTopic(const char* name) {
  for (const char* n : kMonitoringTopicNames)
    if (name && std::strcmp(n, name) == 0) return true;
  return false;
}

std::string PrefixOf(_dds_DomainParticipant* p) {
  dds_guid_t g;
  dds_get_guid(vaduzedi_DomainParticipant_get_cyclone_participant(p), &g);
  return PrefixText(g.v);
}

// Children of a Cyclone entity.
std::vector<dds_entity_t> Children(dds_entity_t e) {
  std::vector<dds_entity_t> out(256);
  const dds_return_t n = dds_get_children(e, out.data(), out.size());
  out.resize(n > 0 ? std::min<size_t>(static_cast<size_t>(n), out.size()) : 0);
  return out;
}

// Creates `count` endpoints (writers and readers alternately) on a few
// topics of a layer participant's Cyclone participant.
void CreateEndpoints(_dds_DomainParticipant* p, int count) {
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(p);
  dds_entity_t topics[4];
  for (int t = 0; t < 4; ++t) {
    topics[t] = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, ("drain_" + std::to_string(t)).c_str(), nullptr,
                                 nullptr);
    ASSERT_GT(topics[t], 0);
  }
  for (int i = 0; i < count; ++i) {
    const dds_entity_t e = (i % 2 == 0) ? dds_create_writer(pp, topics[i % 4], nullptr, nullptr)
                                        : dds_create_reader(pp, topics[i % 4], nullptr, nullptr);
    ASSERT_GT(e, 0);
  }
}

// A monitor participant of the layer whose writer- and reader-statistics
// and description listeners record every take: its size, and for each
// record its Guid and the delay from its source timestamp to its delivery.
class TakeRecorder {
 public:
  explicit TakeRecorder(int domain) {
    dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
    const dds_Property none[] = {{nullptr, nullptr}};
    m_participant = dds_DomainParticipantFactory_create_participant_w_props(factory, domain,
                                                                            dds_PARTICIPANT_QOS_DEFAULT, nullptr, 0,
                                                                            none);
    if (m_participant == nullptr) return;
    _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(m_participant);
    const dds_DataReaderListener_data_available_fn fns[] = {&OnData<1>, &OnData<2>, &OnData<4>, &OnData<5>};
    const int topics[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i) {
      _dds_DataReader* r = dds_Subscriber_get_contained_datareader_by_name(builtin, kMonitoringTopicNames[topics[i]]);
      dds_DataReaderListener l;
      std::memset(&l, 0, sizeof l);
      l.on_data_available = fns[i];
      dds_DataReader_set_listener(r, &l, dds_DATA_AVAILABLE_STATUS);
      dds_DataReader_set_listener_context(r, this);
    }
    dds_DomainParticipant_set_listener_context(m_participant, this);
  }
  ~TakeRecorder() {
    if (m_participant == nullptr) return;
    dds_DomainParticipant_delete_contained_entities(m_participant);
    dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), m_participant);
  }
  _dds_DomainParticipant* Participant() const { return m_participant; }

  struct Delivery {
    std::string guid;
    int topic;
    double delayS;
  };
  std::mutex mutex;
  std::vector<size_t> takeSizes;  // of every take that returned records
  std::vector<Delivery> deliveries;

  bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 60s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (pred()) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  template <int Topic>
  static void OnData(_dds_DataReader* reader) {
    auto* self = static_cast<TakeRecorder*>(dds_DataReader_get_listener_context(reader));
    if (self == nullptr) return;
    dds_DataSeq* data = dds_DataSeq_create(0);
    dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(0);
    // Everything waiting, in one take.
    if (dds_DataReader_take(reader, data, infos, 0, 0xffff, 0xffff, 0xffff) == dds_RETCODE_OK) {
      const double now =
          std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      std::lock_guard<std::mutex> lock(self->mutex);
      self->takeSizes.push_back(dds_DataSeq_length(data));
      for (uint32_t i = 0; i < dds_DataSeq_length(data); ++i) {
        const dds_SampleInfo* info = dds_SampleInfoSeq_get(infos, i);
        if (!info->valid_data) continue;
        // Every record type used here starts with the entity's Guid.
        const auto* guid = static_cast<const dds_Guid_t*>(dds_DataSeq_get(data, i));
        const double source = info->source_timestamp.sec + info->source_timestamp.nanosec * 1e-9;
        self->deliveries.push_back({GuidText(*guid), Topic, now - source});
      }
      dds_DataReader_return_loan(reader, data, infos);
    }
    dds_DataSeq_delete(data);
    dds_SampleInfoSeq_delete(infos);
  }

  _dds_DomainParticipant* m_participant = nullptr;
};

}  // namespace

// An application participant (its listener context never set) has no
// reader of the monitoring topics nor of the builtin topics: none in its own
// Cyclone tree, none that another participant discovers; its records still
// reach a monitor in another process. Setting the context makes them.
TEST(Drain, ApplicationParticipantReadsNoRecordsButPublishesItsOwn) {
  constexpr int d = 40;
  Recorder app(d, /*attachMonitoring=*/false, "drainapp", /*setContext=*/false);
  ASSERT_NE(app.Participant(), nullptr);
  auto* layer = static_cast<vaduzedi::Participant*>(app.Participant());
  const vaduzedi::Infrastructure& infra = layer->Infra();
  EXPECT_FALSE(layer->HasReaders());
  EXPECT_TRUE(Children(infra.subscriber).empty());
  for (dds_entity_t r : infra.readers) EXPECT_EQ(r, 0);
  EXPECT_EQ(infra.participant_reader, 0);
  // No builtin-topic reader either: nothing under the participant holds an
  // entity but the layer's publisher of its writers (Cyclone keeps
  // builtin-topic readers under a subscriber of its own).
  for (dds_entity_t group : Children(layer->CycloneParticipant())) {
    if (group == infra.publisher) continue;
    EXPECT_TRUE(Children(group).empty()) << "entity " << group << " has readers";
  }
  CreateEndpoints(app.Participant(), 4);

  // A plain Cyclone participant sees which monitoring readers exist.
  const dds_entity_t plain = dds_create_participant(d, nullptr, nullptr);
  ASSERT_GT(plain, 0);
  const dds_entity_t subs = dds_create_reader(plain, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, nullptr);
  const dds_entity_t pubs = dds_create_reader(plain, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, nullptr);
  ASSERT_GT(subs, 0);
  ASSERT_GT(pubs, 0);
  std::map<std::string, int> monitoringReaders, monitoringWriters;  // by participant prefix
  auto collect = [&] {
    for (auto [reader, into] : {std::make_pair(subs, &monitoringReaders), std::make_pair(pubs, &monitoringWriters)}) {
      void* buf[64] = {nullptr};
      dds_sample_info_t info[64];
      dds_return_t n;
      while ((n = dds_take(reader, buf, info, 64, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
          const auto* s = static_cast<const dds_builtintopic_endpoint_t*>(buf[i]);
          if (info[i].valid_data && info[i].instance_state == DDS_IST_ALIVE && IsMonitoringTopic(s->topic_name))
            (*into)[PrefixText(s->key.v)]++;
        }
        dds_return_loan(reader, buf, n);
      }
    }
  };

  // The publisher, another process and another application, and a monitor
  // here (a participant whose context is set).
  ChildProcess pub({SamplePublisherPath(), "--domain", std::to_string(d), "--name", "drainpub"});
  ASSERT_GT(pub.Pid(), 0);
  Recorder monitor(d, true, "drainmonitor");
  ASSERT_NE(monitor.Participant(), nullptr);
  const std::string appPrefix = PrefixOf(app.Participant());
  const std::string monitorPrefix = PrefixOf(monitor.Participant());

  // The records of both applications reach the monitor: descriptions of the
  // app's endpoints and statistics of both participants.
  std::string pubPrefix;
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) {
    for (const auto& p : r.participants)
      if (p.user_data.find("name=drainpub") == 0) pubPrefix = p.prefix;
    size_t appDescriptions = 0;
    bool appStats = false, pubStats = false;
    for (const auto& e : r.descriptions)
      if (e.topic != 0 && e.guid.substr(0, 24) == appPrefix) appDescriptions++;
    for (const auto& s : r.statistics) {
      if (s.topic == 3 && s.guid == appPrefix) appStats = true;
      if (s.topic == 3 && !pubPrefix.empty() && s.guid == pubPrefix) pubStats = true;
    }
    return appDescriptions >= 4 && appStats && pubStats;
  }));
  EXPECT_TRUE(layer->HasReaders() == false);

  // The monitor's six readers are seen, the applications' writers too, but
  // no reader of either application.
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end &&
         !(monitoringReaders[monitorPrefix] == 6 && monitoringWriters[appPrefix] == 6 &&
           monitoringWriters[pubPrefix] == 6)) {
    collect();
    std::this_thread::sleep_for(50ms);
  }
  collect();
  EXPECT_EQ(monitoringReaders[monitorPrefix], 6);
  EXPECT_EQ(monitoringWriters[appPrefix], 6);
  EXPECT_EQ(monitoringWriters[pubPrefix], 6);
  EXPECT_EQ(monitoringReaders[appPrefix], 0);
  EXPECT_EQ(monitoringReaders[pubPrefix], 0);
  dds_delete(plain);

  // The first setting of the context makes the readers.
  app.SetContext();
  const auto made = std::chrono::steady_clock::now() + 10s;
  while (!layer->HasReaders() && std::chrono::steady_clock::now() < made) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(layer->HasReaders());
  for (dds_entity_t r : layer->Infra().readers) EXPECT_GT(r, 0);
}

// A monitor learns the statistics of 1,000 endpoints (of another
// application) within two drain periods of their publication, and every
// endpoint's statistics keep coming.
TEST(Drain, StatisticsOfAThousandEndpointsArriveWithinTwoDrainPeriods) {
  constexpr int d = 41;
  constexpr int kEndpoints = 1000;
  TakeRecorder monitor(d);
  ASSERT_NE(monitor.Participant(), nullptr);
  Recorder app(d, false, "drainstats", false);
  ASSERT_NE(app.Participant(), nullptr);
  CreateEndpoints(app.Participant(), kEndpoints);
  const std::string appPrefix = PrefixOf(app.Participant());

  // Every endpoint's statistics arrive.
  auto statisticsOf = [&](size_t from) {
    std::set<std::string> guids;
    for (size_t i = from; i < monitor.deliveries.size(); ++i) {
      const auto& e = monitor.deliveries[i];
      if ((e.topic == 4 || e.topic == 5) && e.guid.substr(0, 24) == appPrefix) guids.insert(e.guid);
    }
    return guids.size();
  };
  ASSERT_TRUE(monitor.WaitFor([&] { return statisticsOf(0) == size_t(kEndpoints); }));
  // Then over three more rounds of statistics: every endpoint again, and
  // the typical record handed on within two drain periods of its sending.
  size_t from;
  {
    std::lock_guard<std::mutex> lock(monitor.mutex);
    from = monitor.deliveries.size();
  }
  auto endpointStatistics = [&] {
    std::vector<double> delays;
    for (size_t i = from; i < monitor.deliveries.size(); ++i)
      if (monitor.deliveries[i].topic >= 4 && monitor.deliveries[i].guid.substr(0, 24) == appPrefix)
        delays.push_back(monitor.deliveries[i].delayS);
    return delays;
  };
  // Rounds come once a second; a loaded or sanitizer build may take longer.
  ASSERT_TRUE(monitor.WaitFor([&] { return endpointStatistics().size() >= size_t(2 * kEndpoints); }));
  std::lock_guard<std::mutex> lock(monitor.mutex);
  EXPECT_EQ(statisticsOf(from), size_t(kEndpoints));
  std::vector<double> delays = endpointStatistics();
  std::sort(delays.begin(), delays.end());
  double bound = 2 * std::chrono::duration<double>(vaduzedi::DiscoveryDispatcher::kDrainPeriod).count();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  bound *= 5;  // instrumented code on a shared machine: the drain, not its speed, is what is checked
#endif
  EXPECT_LE(delays[delays.size() / 2], bound) << "median delay " << delays[delays.size() / 2] << " s";
  EXPECT_GE(delays.front(), -0.01) << "delivered before it was sent?";
}

// A burst of descriptions (2,000 endpoints made at once) is handed on in
// batches, each record exactly once.
TEST(Drain, BurstOfDescriptionsIsTakenInBatchesEachOnce) {
  constexpr int d = 42;
  constexpr int kEndpoints = 2000;
  TakeRecorder monitor(d);
  ASSERT_NE(monitor.Participant(), nullptr);
  Recorder app(d, false, "drainburst", false);
  ASSERT_NE(app.Participant(), nullptr);
  const std::string appPrefix = PrefixOf(app.Participant());
  CreateEndpoints(app.Participant(), kEndpoints);
  std::map<std::string, int> described;
  auto count = [&] {
    described.clear();
    for (const auto& e : monitor.deliveries)
      if ((e.topic == 1 || e.topic == 2) && e.guid.substr(0, 24) == appPrefix) described[e.guid]++;
    return described.size();
  };
  ASSERT_TRUE(monitor.WaitFor([&] { return count() == size_t(kEndpoints); }));
  // A description is sent once per endpoint: nothing came twice.
  std::this_thread::sleep_for(500ms);
  std::lock_guard<std::mutex> lock(monitor.mutex);
  count();
  EXPECT_EQ(described.size(), size_t(kEndpoints));
  for (const auto& [guid, n] : described) EXPECT_EQ(n, 1) << guid;
  const size_t largest = *std::max_element(monitor.takeSizes.begin(), monitor.takeSizes.end());
  EXPECT_GE(largest, size_t(64)) << "records were handed on one by one";
}

// Setting a monitor's listener context again replays: fresh readers of the
// description topics receive the descriptions again from the writers'
// histories, and the readers they replace go, so that nothing sent later
// piles up in them. Statistics readers stay.
TEST(Drain, AReplayLeavesNoDescriptionReaderBehind) {
  constexpr int d = 47;
  Recorder monitor(d, true, "replaymonitor");
  ASSERT_NE(monitor.Participant(), nullptr);
  auto* layer = static_cast<vaduzedi::Participant*>(monitor.Participant());
  Recorder app(d, false, "replayapp", false);
  ASSERT_NE(app.Participant(), nullptr);
  const std::string appPrefix = PrefixOf(app.Participant());
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(app.Participant());
  const dds_entity_t topic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "replayed", nullptr, nullptr);
  ASSERT_GT(topic, 0);
  auto addWriters = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_GT(dds_create_writer(pp, topic, nullptr, nullptr), 0);
  };
  auto described = [&](const Recorder& r) {
    size_t n = 0;
    for (const auto& e : r.descriptions) n += e.topic == 1 && e.guid.substr(0, 24) == appPrefix ? 1 : 0;
    return n;
  };
  auto describedNow = [&] {
    std::lock_guard<std::mutex> lock(monitor.mutex);
    return described(monitor);
  };

  addWriters(2);
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) { return described(r) >= 2; }));
  const auto first = layer->Infra().readers;
  for (int replay = 0; replay < 2; ++replay) {
    SCOPED_TRACE(replay);
    const size_t before = describedNow();
    monitor.SetContext();
    ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) { return described(r) >= before + 2; }));
  }
  // Later descriptions come through the readers now in place.
  const size_t before = describedNow();
  addWriters(5);
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder& r) { return described(r) >= before + 5; }));
  const uint64_t drains = layer->DrainRounds();
  ASSERT_TRUE(monitor.WaitFor([&](const Recorder&) { return layer->DrainRounds() >= drains + 2; }));

  const auto now = layer->Infra().readers;
  const std::vector<dds_entity_t> readers = Children(layer->Infra().subscriber);
  EXPECT_EQ(readers.size(), now.size()) << "readers left behind";
  for (int i = 0; i < vaduzedi::kMonitoringTopicCount; ++i) {
    SCOPED_TRACE(kMonitoringTopicNames[i]);
    EXPECT_EQ(std::count(readers.begin(), readers.end(), now[i]), 1);
    if (i <= 2) {
      EXPECT_NE(now[i], first[i]);
      EXPECT_LT(dds_get_parent(first[i]), 0) << "the first reader still exists";
    } else {
      EXPECT_EQ(now[i], first[i]);
    }
  }
}
