#include "DiscoveryDispatcher.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "BuiltinRecords.h"
#include "MonitoringReader.h"
#include "MonitoringTopics.h"
#include "MonitoringWireReader.h"
#include "Monitoring.h"
#include "NetworkAddress.h"
#include "Participant.h"
#include "RefusedRecords.h"

namespace vaduzedi {

namespace {

constexpr size_t kBatch = 64;
// Samples a builtin reader keeps while nobody takes them; the oldest go.
constexpr size_t kMaxQueued = 4096;

bool Alive(const dds_sample_info_t& info) { return info.instance_state == DDS_IST_ALIVE; }

// Partition view for the duration of a callback.
struct PartitionView {
  std::vector<char*> names;
  explicit PartitionView(const std::vector<std::string>& partitions) {
    for (const auto& p : partitions) names.push_back(const_cast<char*>(p.c_str()));
  }
  dds_StringSeq Seq() {
    uint32_t n = static_cast<uint32_t>(names.size());
    return dds_StringSeq{n, n, n ? names.data() : nullptr};
  }
};

}  // namespace

constexpr std::chrono::milliseconds DiscoveryDispatcher::kDescriptionHold;
constexpr std::chrono::seconds DiscoveryDispatcher::kPendingLifetime;
constexpr size_t DiscoveryDispatcher::kMaxHeld;
constexpr std::chrono::milliseconds DiscoveryDispatcher::kDrainPeriod;
constexpr size_t DiscoveryDispatcher::kDrainBatch;
constexpr std::chrono::milliseconds DiscoveryDispatcher::kSenderGrace;

DiscoveryDispatcher::DiscoveryDispatcher(Participant& participant) : m_participant(participant) {}

void DiscoveryDispatcher::Start() {
  if (m_thread.joinable()) return;
  m_thread = std::thread([this] { Run(); });
  m_threadId.store(m_thread.get_id());
}

DiscoveryDispatcher::~DiscoveryDispatcher() { Stop(); }

void DiscoveryDispatcher::Stop() {
  if (m_thread.joinable() && !OnThread()) {
    m_participant.Wake();
    m_thread.join();
  }
}

void DiscoveryDispatcher::Run() {
  pthread_setname_np(pthread_self(), "vdz-events");
  if (!m_participant.WaitForListenerContext()) return;
  // The first setting of the context is no replay: everything is new.
  (void)m_participant.TakeReplayRequest();
  if (!m_participant.CreateReaders()) {
    std::fprintf(stderr, "vaduzedi: the readers of participant %d could not be created\n", m_participant.DomainId());
    return;
  }
  const Infrastructure& infra = m_participant.Infra();
  const dds_entity_t pp = m_participant.CycloneParticipant();
  dds_entity_t ws = dds_create_waitset(pp);
  if (ws <= 0) return;
  dds_waitset_attach(ws, infra.guard, 0);
  for (dds_entity_t r : {infra.participant_reader, infra.publication_reader, infra.subscription_reader}) {
    dds_entity_t cond = dds_create_readcondition(r, DDS_ANY_STATE);
    if (cond > 0) dds_waitset_attach(ws, cond, r);
  }
  auto nextDrain = std::chrono::steady_clock::now();
  while (!m_participant.ShuttingDown()) {
    m_now = std::chrono::steady_clock::now();
    // Held descriptions wait for their entity or participant: checked on
    // every round, so at least once per drain period.
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(nextDrain - m_now).count();
    const dds_duration_t timeout = wait <= 0 ? 0 : wait;
    // An error means Cyclone itself is gone (deleted at process exit).
    if (dds_waitset_wait(ws, nullptr, 0, timeout) < 0 || m_participant.ShuttingDown()) break;
    dds_set_guardcondition(infra.guard, false);
    m_now = std::chrono::steady_clock::now();
    const bool replay = m_participant.TakeReplayRequest();
    if (replay) Replay();
    TakeParticipants();
    TakePublications();
    TakeSubscriptions();
    ReleaseHeld();
    ForgetDeparted();
    if (replay || m_now >= nextDrain) {
      DrainMonitoring();
      nextDrain = m_now + kDrainPeriod;
    }
    DeliverMonitoring();
    LogRefusedRecords(m_now);
  }
  dds_delete(ws);
}

void DiscoveryDispatcher::CallParticipant(const dds_Guid_t& guid, CachedParticipant& c) {
  const auto callback = m_participant.Callbacks().participant;
  dds_RemoteParticipantRecord rec;
  std::memset(&rec, 0, sizeof rec);
  rec.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
  std::memcpy(rec.ipv4, c.ipv4, 4);
  rec.guid = guid;
  rec.handle = c.handle;
  if (callback)
    callback(m_participant.Handle(), &c.record, static_cast<dds_InstanceHandle_t>(reinterpret_cast<uintptr_t>(&rec)));
}

template <class Record, class Callback>
void DiscoveryDispatcher::CallEndpoint(Cached<Record>& c, Callback callback) {
  if (!callback) return;
  Record record;
  c.Load(record);
  PartitionView view(c.partitions);
  record.partition.name = view.Seq();
  callback(m_participant.Handle(), &record, c.handle);
}

void DiscoveryDispatcher::Replay() {
  for (auto& kv : m_participants) CallParticipant(kv.first, kv.second);
  for (auto& kv : m_publications) CallEndpoint(kv.second, m_participant.Callbacks().publication);
  for (auto& kv : m_subscriptions) CallEndpoint(kv.second, m_participant.Callbacks().subscription);
  // Descriptions were taken when first delivered: new readers receive them
  // again from the writers, which keep the last one of each entity for late
  // joiners. Statistics come every second anyway.
  const Infrastructure& infra = m_participant.Infra();
  std::array<dds_entity_t, kMonitoringTopicCount> fresh{};
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    if (IsDescriptionTopic(topic))
      fresh[i] = MonitoringWireReader::CreateReader(infra.subscriber, infra.wire_topics[i], topic);
  }
  // The fresh readers receive whatever is sent from now on: what the old
  // ones hold is handed on, then they go. Held descriptions are announced
  // again as they are released.
  DrainMonitoring();
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    if (fresh[i] > 0) m_participant.ReplaceMonitoringReader(static_cast<MonitoringTopic>(i), fresh[i]);
  }
}

void DiscoveryDispatcher::Announce(const dds_Guid_t& key, bool alive) {
  if (alive) {
    m_announced.insert(key);
    if (key.entity_id == 0) m_departed.erase(key);  // a participant back
  } else {
    m_announced.erase(key);
  }
}

template <class Fn>
void DiscoveryDispatcher::TakeDiscovery(dds_entity_t reader, Fn fn) {
  for (;;) {
    void* buf[kBatch] = {nullptr};
    dds_sample_info_t info[kBatch];
    dds_return_t n = dds_take(reader, buf, info, kBatch, kBatch);
    if (n <= 0) return;
    // Everything that arrived before this batch precedes its departures.
    m_drainedForBatch = false;
    for (dds_return_t i = 0; i < n; i++) fn(buf[i], info[i]);
    dds_return_loan(reader, buf, n);
    if (static_cast<size_t>(n) < kBatch) return;
  }
}

void DiscoveryDispatcher::TakeParticipants() {
  const dds_Guid_t own = m_participant.Guid();
  const auto callback = m_participant.Callbacks().participant;
  TakeDiscovery(m_participant.Infra().participant_reader, [&](void* p, const dds_sample_info_t& info) {
    const auto* sample = static_cast<const dds_builtintopic_participant_t*>(p);
    const dds_Guid_t guid = ParticipantKey(GuidFromCyclone(sample->key));
    if (SamePrefix(guid, own)) return;  // our own participant
    // Data taken with the instance already gone is of a participant that
    // came (or changed) and went between two takes: it is told as it was
    // before its departure.
    if (info.valid_data) {
      CachedParticipant& c = m_participants[guid];
      ParticipantRecordFromCyclone(*sample, c.record);
      char* addresses = nullptr;
      std::array<uint8_t, 4> ip{0, 0, 0, 0};
      if (sample->qos && dds_qget_prop(sample->qos, "__NetworkAddresses", &addresses)) ip = FirstIpv4Address(addresses);
      dds_free(addresses);
      std::memcpy(c.ipv4, ip.data(), 4);
      c.handle = info.instance_handle;
      Announce(guid, true);
      CallParticipant(guid, c);
    }
    if (!Alive(info)) {
      dds_ParticipantBuiltinTopicData record;
      auto it = m_participants.find(guid);
      if (it != m_participants.end())
        record = it->second.record;
      else
        ParticipantKeyRecord(sample->key, record);
      BeforeDeparture([&guid](const dds_Guid_t& entity) { return SamePrefix(entity, guid); });
      NoteDeparted(guid);
      Announce(guid, false);
      if (callback) callback(m_participant.Handle(), &record, 0);
      m_participants.erase(guid);
    }
  });
}

template <class Record, class Callback>
void DiscoveryDispatcher::TakeEndpoints(dds_entity_t reader, EndpointCache<Record>& cache,
                                        void (*fromCyclone)(const dds_builtintopic_endpoint_t&, Record&,
                                                            std::vector<std::string>&),
                                        Callback callback) {
  // The monitoring writers of other participants are the senders of the
  // monitoring samples.
  constexpr bool publications = std::is_same<Record, dds_PublicationBuiltinTopicData>::value;
  const dds_Guid_t own = m_participant.Guid();
  TakeDiscovery(reader, [&](void* p, const dds_sample_info_t& info) {
    const auto* sample = static_cast<const dds_builtintopic_endpoint_t*>(p);
    const dds_Guid_t guid = GuidFromCyclone(sample->key);
    if (SamePrefix(guid, own)) {
      m_participant.RescanEndpoints();  // one of our own endpoints changed
      return;
    }
    const bool monitoringWriter = publications && info.valid_data && IsMonitoringTopicName(sample->topic_name);
    // Data taken with the instance already gone is of an endpoint that came
    // (or changed) and went between two takes: it is told as it was before
    // its departure. A writer seen only once it had gone still sent its
    // samples.
    if (info.valid_data) {
      if (IsHiddenTopicName(sample->topic_name)) {
        m_ignored.insert(guid);
        if (monitoringWriter) SenderAlive(info.instance_handle, guid);
      } else {
        Record record;
        auto& c = cache[guid];
        fromCyclone(*sample, record, c.partitions);
        c.Store(record);
        c.handle = info.instance_handle;
        Announce(guid, true);
        CallEndpoint(c, callback);
      }
    }
    if (!Alive(info)) {
      // The senders are the monitoring writers. One whose data was read when
      // it was looked up as a sender is taken twice when it goes: its data,
      // then its departure alone.
      const bool sender = publications && m_senders.count(info.instance_handle) != 0;
      if (publications) SenderGone(info.instance_handle, guid);
      if (m_ignored.erase(guid) || sender) return;  // hidden data was noted as ignored above
      Record record;
      std::vector<std::string> partitions;
      auto it = cache.find(guid);
      if (it != cache.end()) {
        it->second.Load(record);
        partitions = std::move(it->second.partitions);
        cache.erase(it);
      } else {
        std::memset(&record, 0, sizeof record);
        EndpointKeyRecord(sample->key, sample->participant_key, record.key, record.participant_key);
      }
      BeforeDeparture([&guid](const dds_Guid_t& entity) { return GuidEqual()(entity, guid); });
      Announce(guid, false);
      if (callback) {
        PartitionView view(partitions);
        record.partition.name = view.Seq();
        callback(m_participant.Handle(), &record, 0);
      }
    }
  });
}

void DiscoveryDispatcher::TakePublications() {
  TakeEndpoints(m_participant.Infra().publication_reader, m_publications, &PublicationRecordFromCyclone,
                m_participant.Callbacks().publication);
}

void DiscoveryDispatcher::TakeSubscriptions() {
  TakeEndpoints(m_participant.Infra().subscription_reader, m_subscriptions, &SubscriptionRecordFromCyclone,
                m_participant.Callbacks().subscription);
}

void DiscoveryDispatcher::DrainMonitoring() {
  const TimePoint start = std::chrono::steady_clock::now();
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    MonitoringReader* reader = m_participant.MonitoringReaderFor(topic);
    for (;;) {
      m_participant.SamplePool()->Refill(m_spares, kDrainBatch);
      const size_t taken = TakeConverted(i, kDrainBatch, m_batch);
      Route(topic, m_batch);
      DeliverTo(reader);
      if (taken < kDrainBatch || m_participant.ShuttingDown()) break;
    }
  }
  RetireSenders(start);
  m_drainRounds.fetch_add(1);
}

size_t DiscoveryDispatcher::TakeConverted(int topicIndex, size_t max,
                                          std::vector<std::unique_ptr<MonitoringSample>>& out) {
  const dds_Guid_t own = m_participant.Guid();
  const auto topic = static_cast<MonitoringTopic>(topicIndex);
  const dds_entity_t cyclone = m_participant.Infra().readers[topicIndex];
  return MonitoringWireReader::TakeUpTo(cyclone, topic, max, [&](const MonitoringWire& wire,
                                                                  const dds_sample_info_t& info) {
    const void* p = &wire;
    // Every wire type starts with the GUID of the entity it describes.
    const VaduzediMonitoring_Guid* key = &wire.key;
    if (std::memcmp(key->prefix, own.prefix, 12) == 0) return;  // about our own entities
    if (info.valid_data) {
      dds_Guid_t sender;
      if (!SenderOf(info.publication_handle, sender)) {
        CountRefused(Refusal::UnknownSender);
        return;
      }
      if (std::memcmp(sender.prefix, key->prefix, 12) != 0) {
        CountRefused(Refusal::Foreign);
        return;
      }
    }
    std::unique_ptr<MonitoringSample> sample;
    if (!m_spares.empty()) {
      sample = std::move(m_spares.back());
      m_spares.pop_back();
    } else {
      sample = std::make_unique<MonitoringSample>();
    }
    if (!MonitoringSampleFromWire(topic, p, info, *sample)) {
      m_spares.push_back(std::move(sample));
      CountRefused(Refusal::Oversized);
      return;
    }
    out.push_back(std::move(sample));
  });
}

void DiscoveryDispatcher::Route(MonitoringTopic topic, std::vector<std::unique_ptr<MonitoringSample>>& batch) {
  MonitoringReader* reader = m_participant.MonitoringReaderFor(topic);
  if (!IsDescriptionTopic(topic)) {
    reader->EnqueueBatch(batch, kMaxQueued);
    return;
  }
  // Descriptions of entities not yet announced wait; the rest keep their
  // order.
  for (auto& sample : batch) {
    // What a participant that went sent is handed on as it comes: nothing of
    // it will be announced again.
    if (!sample->info.valid_data || m_announced.count(sample->entity_key) ||
        Departed(ParticipantKey(sample->entity_key))) {
      m_ready.push_back(std::move(sample));
      continue;
    }
    DescriptionHold::Released early;
    m_held.Hold(std::move(sample), m_now, [this](const dds_Guid_t& g) { return m_announced.count(g) != 0; }, early);
    if (!early.empty()) {
      reader->EnqueueBatch(m_ready, kMaxQueued);  // what came before first
      Deliver(early);
    }
  }
  batch.clear();
  reader->EnqueueBatch(m_ready, kMaxQueued);
}

bool DiscoveryDispatcher::SenderOf(dds_instance_handle_t publication, dds_Guid_t& participant) {
  auto it = m_senders.find(publication);
  if (it != m_senders.end()) {
    participant = it->second.participant;
    return true;
  }
  // Discovered after its discovery was last taken: its sample still waits
  // in the builtin reader (the publication handle is its instance handle).
  // Cyclone points every slot of the reader's loan (kBatch, as TakeDiscovery
  // takes) into the buffer, however few samples are asked for.
  void* buf[kBatch] = {nullptr};
  dds_sample_info_t info;
  const dds_return_t n = dds_read_instance(m_participant.Infra().publication_reader, buf, &info, kBatch, 1, publication);
  if (n != 1) return false;
  participant = ParticipantKey(GuidFromCyclone(static_cast<const dds_builtintopic_endpoint_t*>(buf[0])->key));
  dds_return_loan(m_participant.Infra().publication_reader, buf, n);
  return true;
}

void DiscoveryDispatcher::SenderAlive(dds_instance_handle_t handle, const dds_Guid_t& writer) {
  Sender& s = m_senders[handle];
  s.participant = ParticipantKey(writer);
  s.gone = false;
}

void DiscoveryDispatcher::SenderGone(dds_instance_handle_t handle, const dds_Guid_t& writer) {
  auto it = m_senders.find(handle);
  if (it == m_senders.end() || it->second.gone || !SamePrefix(it->second.participant, writer)) return;
  it->second.gone = true;
  it->second.goneAt = m_now;
  m_goneSenders.emplace_back(m_now, handle);
}

void DiscoveryDispatcher::RetireSenders(TimePoint drainStart) {
  // The drain that just ended began a grace after these went: everything
  // they sent had arrived and has been taken.
  while (!m_goneSenders.empty() && m_goneSenders.front().first + kSenderGrace <= drainStart) {
    const auto gone = m_goneSenders.front();
    m_goneSenders.pop_front();
    auto it = m_senders.find(gone.second);
    // Not when it came back (discovered again) meanwhile.
    if (it != m_senders.end() && it->second.gone && it->second.goneAt == gone.first) m_senders.erase(it);
  }
}

void DiscoveryDispatcher::BeforeDeparture(const DescriptionHold::Announced& leaving) {
  if (!m_drainedForBatch) {
    m_drainedForBatch = true;
    DrainMonitoring();
  }
  DescriptionHold::Released released;
  m_held.ReleaseWhere(leaving, released);
  Deliver(released);
  DeliverMonitoring();
}

void DiscoveryDispatcher::NoteDeparted(const dds_Guid_t& participant) {
  m_departed[participant] = m_now;
  m_departedOrder.emplace_back(m_now, participant);
}

void DiscoveryDispatcher::ForgetDeparted() {
  while (!m_departedOrder.empty() && m_departedOrder.front().first + kPendingLifetime <= m_now) {
    const auto departed = m_departedOrder.front();
    m_departedOrder.pop_front();
    auto it = m_departed.find(departed.second);
    if (it != m_departed.end() && it->second == departed.first) m_departed.erase(it);
  }
}

void DiscoveryDispatcher::ReleaseHeld() {
  DescriptionHold::Released released;
  m_held.Release(m_now, [this](const dds_Guid_t& g) { return m_announced.count(g) != 0; }, released);
  Deliver(released);
}

void DiscoveryDispatcher::Deliver(DescriptionHold::Released& released) {
  for (auto& sample : released) m_participant.MonitoringReaderFor(sample->topic)->Enqueue(std::move(sample));
  released.clear();
}

void DiscoveryDispatcher::DeliverMonitoring() {
  for (int i = 0; i < kMonitoringTopicCount; i++) DeliverTo(m_participant.MonitoringReaderFor(static_cast<MonitoringTopic>(i)));
}

void DiscoveryDispatcher::DeliverTo(MonitoringReader* reader) {
  // Call the listener while it takes samples, so none is left waiting for a
  // later notification.
  for (int round = 0; round < 1000; round++) {
    size_t before = reader->Pending();
    if (before == 0 || !reader->NotifyDataAvailable()) break;
    if (reader->Pending() >= before) break;
    if (m_participant.ShuttingDown()) return;
  }
}

}  // namespace vaduzedi
