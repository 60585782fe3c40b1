// Monitoring records written by a plain Cyclone DDS participant next to a
// real layer participant (the sample publisher): what the registry shows
// after each. The monitoring topics are ordinary topics; anyone in the
// domain can write them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dds/dds.h>

#include <cstring>
#include <functional>
#include <string>

#include "LoopbackSupport.h"
#include "Monitoring.h"
#include "MonitoringTopics.h"
#include "RefusedRecords.h"

// Domains 211 to 219 are these tests' own.
namespace {

using namespace std::chrono_literals;
using namespace loopback;
using vaduzedi::MonitoringTopic;

// A plain Cyclone participant with a writer on each monitoring topic, the
// QoS of the layer's own writers.
class PlainWriter {
 public:
  // Creates the participant, then one topic and one writer per monitoring topic in topic-index
  // order, each with that topic's QoS. A failed topic leaves its writer slot at 0, which Valid
  // reports. The participant's own GUID prefix is kept so Own can name entities under it.
  explicit PlainWriter(int domain) {
    m_participant = dds_create_participant(domain, nullptr, nullptr);
    // With no participant, every writer slot stays 0 and Valid returns false.
    if (m_participant <= 0) return;
    dds_guid_t guid;
    dds_get_guid(m_participant, &guid);
    std::memcpy(m_prefix, guid.v, 12);
    for (int i = 0; i < vaduzedi::kMonitoringTopicCount; ++i) {
      const auto topic = static_cast<MonitoringTopic>(i);
      dds_qos_t* q = vaduzedi::MonitoringTopicQos(topic);
      dds_entity_t t = dds_create_topic(m_participant, vaduzedi::MonitoringTopicDescriptor(topic),
                                        vaduzedi::MonitoringTopicName(topic), q, nullptr);
      m_writers[i] = t > 0 ? dds_create_writer(m_participant, t, q, nullptr) : 0;
      // MonitoringTopicQos hands back a QoS object; it is deleted here once both the topic and the
      // writer have been created with it.
      dds_delete_qos(q);
    }
  }
  ~PlainWriter() { Delete(); }
  bool Valid() const {
    for (dds_entity_t w : m_writers)
      if (w <= 0) return false;
    return m_participant > 0;
  }
  // Each writer matched at least `readers` readers.
  bool WaitMatched(uint32_t readers) {
    return WaitUntil([&] {
      for (dds_entity_t w : m_writers) {
        dds_publication_matched_status_t st{};
        // A failed status read counts as not matched yet, so WaitUntil keeps polling instead of
        // passing early.
        if (dds_get_publication_matched_status(w, &st) != 0 || st.current_count < readers) return false;
      }
      return true;
    });
  }
  // The writer index is the topic's enum value, as in the creation loop. The result is dds_write's
  // return code, where 0 means success.
  int Write(MonitoringTopic topic, const void* sample) { return dds_write(m_writers[static_cast<int>(topic)], sample); }
  // Own(0) is the GUID the test waits for as this participant's registry entry; other ids name
  // endpoints under the same prefix.
  Guid Own(uint32_t entityId) const {
    Guid g;
    std::memcpy(g.prefix, m_prefix, 12);
    g.entityId = entityId;
    return g;
  }
  // Zeroing the handle makes a second call, including the destructor's, do nothing. Deleting the
  // participant also removes its topics and writers.
  void Delete() {
    if (m_participant > 0) dds_delete(m_participant);
    m_participant = 0;
  }

 private:
  dds_entity_t m_participant = 0;
  uint8_t m_prefix[12] = {};
  dds_entity_t m_writers[vaduzedi::kMonitoringTopicCount] = {};
};

// Builds the wire form by copying the 12 prefix bytes and the entity id unchanged.
VaduzediMonitoring_Guid WireGuid(Guid const& g) {
  VaduzediMonitoring_Guid w;
  std::memcpy(w.prefix, g.prefix, 12);
  w.entity_id = g.entityId;
  return w;
}

// The texts a description points to, kept alive for the write.
struct DescriptionTexts {
  std::string type = "Hostile::Type";
  std::string topic = "HostileTopic";
  std::string meta;
  bool withMeta = false;
};

// Zeroes the whole record so every field not set here is empty, then points the names into texts,
// which must outlive the write. The participant GUID is derived from the named writer, so the
// record claims the participant that would own that writer.
int WriteWriterDescription(PlainWriter& w, Guid const& guid, DescriptionTexts& texts) {
  VaduzediMonitoring_DataWriterDescription d;
  std::memset(&d, 0, sizeof d);
  d.guid = WireGuid(guid);
  d.participant_guid = WireGuid(guid.ParticipantGuid());
  d.type_name = &texts.type[0];
  d.topic_name = &texts.topic[0];
  // Without withMeta, the meta string stays null rather than becoming an empty text.
  d.meta_string = texts.withMeta ? &texts.meta[0] : nullptr;
  d.qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  d.qos.history.depth = 3;
  return w.Write(MonitoringTopic::WriterDescription, &d);
}

// Same shape as the writer record, except that it is best-effort and keeps the zeroed history
// depth.
int WriteReaderDescription(PlainWriter& w, Guid const& guid, DescriptionTexts& texts) {
  VaduzediMonitoring_DataReaderDescription d;
  std::memset(&d, 0, sizeof d);
  d.guid = WireGuid(guid);
  d.participant_guid = WireGuid(guid.ParticipantGuid());
  d.type_name = &texts.type[0];
  d.topic_name = &texts.topic[0];
  d.meta_string = texts.withMeta ? &texts.meta[0] : nullptr;
  d.qos.reliability.kind = dds_BEST_EFFORT_RELIABILITY_QOS;
  return w.Write(MonitoringTopic::ReaderDescription, &d);
}

// Names the participant by the ParticipantGuid of the given GUID. The user data points into
// userData without a copy, so the string must live through the write. Host and process names are
// sent as empty texts.
int WriteParticipantDescription(PlainWriter& w, Guid const& participant, std::string const& userData,
                                uint32_t pid) {
  VaduzediMonitoring_ParticipantDescription d;
  std::memset(&d, 0, sizeof d);
  d.guid = WireGuid(participant.ParticipantGuid());
  d.process_id = pid;
  d.user_data._length = static_cast<uint32_t>(userData.size());
  d.user_data._maximum = d.user_data._length;
  d.user_data._buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(userData.data()));
  char empty[] = "";
  d.host_name = empty;
  d.process_name = empty;
  return w.Write(MonitoringTopic::ParticipantDescription, &d);
}

// What the monitor should do with a row's record: keep it, or count it as refused under the
// foreign or the oversized counter.
enum class Outcome { Accepted, Foreign, Oversized };

// The publisher's participant and writer as the registry held them before any plain record
// arrived.
struct Victim {
  Guid participant;
  Guid writer;  // its SensorTemperature writer
  uint32_t pid;
};

struct Row {
  const char* what;
  Outcome outcome;
  // Writes the record; returns the Guid it names.
  std::function<Guid(PlainWriter&, Victim const&)> write;
  // What the registry shows afterwards (under the read lock).
  std::function<void(Monitor&, Victim const&, Guid const&)> check;
};

// Only Foreign and Oversized rows call this; any outcome other than Foreign reads the oversized
// count.
uint64_t RefusedCount(Outcome outcome) {
  const auto c = vaduzedi::RefusedRecords();
  return outcome == Outcome::Foreign ? c.foreign : c.oversized;
}

// Yields null both for an unknown GUID and for an entity that is not an endpoint.
std::shared_ptr<EndpointInfo> Endpoint(Monitor& monitor, Guid const& g) {
  return std::dynamic_pointer_cast<EndpointInfo>(monitor.FindEntityByGuid(g));
}

TEST(HostileRecords, TheRegistryShowsOnlyWhatEachParticipantSaysOfItself) {
  constexpr int kDomain = 211;
  Monitor monitor;
  CountingWatcher watcher;
  monitor.Subscribe(&watcher);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  Publisher publisher(kDomain, "victim");
  ASSERT_GT(publisher.Pid(), 0);

  // The victim, fully known: participant with its process id, and its
  // temperature writer with the full QoS of its description.
  Victim victim{};
  // Waits until the publisher's participant has a process id and a SensorTemperature writer with
  // full QoS. This way the spoofing rows are checked against values the publisher itself
  // described.
  ASSERT_TRUE(WaitUntil([&] {
    auto p = FindPublisher(monitor, "victim");
    if (!p) return false;
    // The entity lock is held while participant fields and endpoints are read.
    auto lock = monitor.LockEntities();
    if (p->m_processId == 0) return false;
    for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
      if (w && w->m_fullQos && w->GetTopicName() == "SensorTemperature") {
        victim = Victim{p->m_guid, w->m_guid, p->m_processId};
        return true;
      }
    }
    return false;
  })) << Describe(monitor, watcher);

  // The plain participant; its writers reach the monitor's readers (the
  // publisher, an application, reads no records).
  PlainWriter attacker(kDomain);
  // Rows that expect acceptance need the plain participant already in the registry. The
  // made-up-prefix row shows that records naming an unknown participant count as foreign.
  ASSERT_TRUE(attacker.Valid());
  ASSERT_TRUE(attacker.WaitMatched(1));
  ASSERT_TRUE(WaitUntil([&] { return monitor.FindEntityByGuid(attacker.Own(0)) != nullptr; }));

  // Each string is either one character over a bound or exactly at it, so the rows cover both
  // sides of every limit.
  const std::string longName(dds_MONITORING_MAX_NAME_LENGTH + 1, 'n');
  const std::string fullName(dds_MONITORING_MAX_NAME_LENGTH, 'f');
  const std::string longMeta(dds_MONITORING_MAX_META_STRING_LENGTH + 1, 'm');
  const std::string fullMeta(dds_MONITORING_MAX_META_STRING_LENGTH, 'm');

  const Row rows[] = {
      {"its own participant description", Outcome::Accepted,
       [](PlainWriter& w, Victim const&) {
         EXPECT_EQ(WriteParticipantDescription(w, w.Own(0), "name=plain;", 4242), 0);
         return w.Own(0);
       },
       [](Monitor& m, Victim const&, Guid const& g) {
         auto p = std::dynamic_pointer_cast<ParticipantInfo>(m.FindEntityByGuid(g));
         ASSERT_TRUE(p);
         EXPECT_EQ(p->m_processId, 4242u);
         EXPECT_EQ(UserDataOf(*p), "name=plain;");
       }},
      {"a participant description carrying the victim's GUID", Outcome::Foreign,
       [](PlainWriter& w, Victim const& v) {
         // The spoofed user data and pid 1 must not replace what the publisher said; the check
         // expects its original user data and pid.
         EXPECT_EQ(WriteParticipantDescription(w, v.participant, "name=spoofed;namespace=/evil;", 1), 0);
         return v.participant;
       },
       [](Monitor& m, Victim const& v, Guid const& g) {
         auto p = std::dynamic_pointer_cast<ParticipantInfo>(m.FindEntityByGuid(g));
         ASSERT_TRUE(p);
         EXPECT_EQ(UserDataOf(*p), "name=victim;namespace=/engine/test;");
         EXPECT_EQ(p->m_processId, v.pid);
       }},
      {"a writer description carrying the victim writer's GUID", Outcome::Foreign,
       [](PlainWriter& w, Victim const& v) {
         DescriptionTexts texts;
         EXPECT_EQ(WriteWriterDescription(w, v.writer, texts), 0);
         return v.writer;
       },
       [](Monitor& m, Victim const&, Guid const& g) {
         auto ep = Endpoint(m, g);
         ASSERT_TRUE(ep);
         EXPECT_EQ(ep->GetActualTopicName(), "SensorTemperature");
         EXPECT_EQ(ep->GetTypeName(), "SamplePublisher::Temperature");
         EXPECT_FALSE(ep->m_disposed);
       }},
      {"a writer of a participant that does not exist", Outcome::Foreign,
       [](PlainWriter& w, Victim const&) {
         // A prefix that no discovered participant uses. Neither the writer nor its participant
         // may enter the registry.
         Guid made{};
         for (int i = 0; i < 12; ++i) made.prefix[i] = static_cast<uint8_t>(0xE0 + i);
         made.entityId = 0x102;
         DescriptionTexts texts;
         EXPECT_EQ(WriteWriterDescription(w, made, texts), 0);
         return made;
       },
       [](Monitor& m, Victim const&, Guid const& g) {
         EXPECT_EQ(m.FindEntityByGuid(g), nullptr);
         EXPECT_EQ(m.FindEntityByGuid(g.ParticipantGuid()), nullptr);
       }},
      {"an unknown user-defined writer of its own", Outcome::Accepted,
       [](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         texts.topic = "Invented";
         // The low byte 0x02 of 0x7702 marks a user-defined kind. Discovery never announced this
         // writer, so it is kept but disposed.
         EXPECT_EQ(WriteWriterDescription(w, w.Own(0x7702), texts), 0);
         return w.Own(0x7702);
       },
       [](Monitor& m, Victim const&, Guid const& g) {
         auto ep = Endpoint(m, g);
         ASSERT_TRUE(ep);
         EXPECT_EQ(ep->GetActualTopicName(), "Invented");
         EXPECT_TRUE(ep->m_disposed) << "not announced by discovery";
       }},
      {"a reader of a built-in kind of its own", Outcome::Accepted,
       [](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         // The low byte 0xC7 of 0x77C7 marks a built-in kind.
         EXPECT_EQ(WriteReaderDescription(w, w.Own(0x77C7), texts), 0);
         return w.Own(0x77C7);
       },
       [](Monitor& m, Victim const&, Guid const& g) {
         auto ep = std::dynamic_pointer_cast<ReaderInfo>(m.FindEntityByGuid(g));
         ASSERT_TRUE(ep);
         EXPECT_FALSE(ep->m_disposed) << "a built-in kind counts as present while its participant is";
       }},
      {"a topic name over the bound", Outcome::Oversized,
       [&](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         texts.topic = longName;
         // Each oversized row uses a fresh entity id, so the absence check cannot be satisfied or
         // spoiled by an earlier accepted entry.
         EXPECT_EQ(WriteWriterDescription(w, w.Own(0x7802), texts), 0);
         return w.Own(0x7802);
       },
       [](Monitor& m, Victim const&, Guid const& g) { EXPECT_EQ(m.FindEntityByGuid(g), nullptr); }},
      {"a type name over the bound", Outcome::Oversized,
       [&](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         texts.type = longName;
         EXPECT_EQ(WriteReaderDescription(w, w.Own(0x7807), texts), 0);
         return w.Own(0x7807);
       },
       [](Monitor& m, Victim const&, Guid const& g) { EXPECT_EQ(m.FindEntityByGuid(g), nullptr); }},
      {"a meta string over the bound", Outcome::Oversized,
       [&](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         texts.meta = longMeta;
         texts.withMeta = true;
         EXPECT_EQ(WriteWriterDescription(w, w.Own(0x7902), texts), 0);
         return w.Own(0x7902);
       },
       [](Monitor& m, Victim const&, Guid const& g) { EXPECT_EQ(m.FindEntityByGuid(g), nullptr); }},
      {"names and meta string exactly at the bounds", Outcome::Accepted,
       [&](PlainWriter& w, Victim const&) {
         DescriptionTexts texts;
         texts.topic = fullName;
         texts.type = fullName;
         texts.meta = fullMeta;
         texts.withMeta = true;
         EXPECT_EQ(WriteWriterDescription(w, w.Own(0x7A02), texts), 0);
         return w.Own(0x7A02);
       },
       [&](Monitor& m, Victim const&, Guid const& g) {
         auto ep = Endpoint(m, g);
         ASSERT_TRUE(ep);
         EXPECT_EQ(ep->GetActualTopicName(), fullName);
         EXPECT_EQ(ep->GetTypeName(), fullName);
         EXPECT_EQ(ep->GetMetaString().size(), fullMeta.size());
       }},
  };

  // The GUIDs of accepted records are checked again after their participant is deleted.
  std::vector<Guid> accepted;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Refusal counters are shared by all rows, so each refused row compares against the count
    // taken just before its write.
    const uint64_t before = row.outcome == Outcome::Accepted ? 0 : RefusedCount(row.outcome);
    const Guid g = row.write(attacker, victim);
    if (row.outcome == Outcome::Accepted) {
      accepted.push_back(g);
      // The check runs with a fake reporter that catches its failures on this thread. Polls made
      // while the record is still in flight therefore stay silent, and a poll succeeds only when
      // the check raised nothing.
      ASSERT_TRUE(WaitUntil([&] {
        bool ok = false;
        {
          auto lock = monitor.LockEntities();
          ::testing::TestPartResultArray failures;
          ::testing::ScopedFakeTestPartResultReporter quiet(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
          row.check(monitor, victim, g);
          ok = failures.size() == 0;
        }
        return ok;
      })) << Describe(monitor, watcher);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return RefusedCount(row.outcome) > before; })) << "never refused";
    }
    // The final check runs with the normal reporter, so a wrong final state fails the test. For
    // refused rows this is the only check of the registry.
    auto lock = monitor.LockEntities();
    row.check(monitor, victim, g);
  }

  // The victim stays as it described itself.
  EXPECT_EQ(watcher.Count("ParticipantDisposed", victim.participant), 0);

  // Its participant gone, nothing it made up stays live.
  attacker.Delete();
  // Every accepted GUID must end up disposed once its participant is deleted, while the
  // publisher's participant stays live.
  ASSERT_TRUE(WaitUntil([&] {
    auto lock = monitor.LockEntities();
    for (Guid const& g : accepted) {
      auto e = monitor.FindEntityByGuid(g);
      if (!e || !e->m_disposed) return false;
    }
    return true;
  })) << Describe(monitor, watcher);
  // The built-in-kind reader was live until now, so exactly one disposal is reported for it.
  EXPECT_EQ(watcher.Count("DataReaderDisposed", attacker.Own(0x77C7)), 1);
  EXPECT_EQ(watcher.Count("DataWriterDisposed", attacker.Own(0x7702)), 0) << "it was disposed from the start";
  {
    auto lock = monitor.LockEntities();
    auto victimRecord = monitor.FindEntityByGuid(victim.participant);
    ASSERT_TRUE(victimRecord);
    EXPECT_FALSE(victimRecord->m_disposed);
  }

  // The only watched domain stops: the registry is empty.
  ASSERT_TRUE(monitor.StopMonitoring(kDomain));
  EXPECT_TRUE(monitor.GetEntityList().empty());
  monitor.Unsubscribe(&watcher);
}

}  // namespace
