#include "DiscoveryDispatcher.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// Takes every sample of a Cyclone reader on loan and hands each to fn.
template <class Fn>
void TakeAll(dds_entity_t reader, Fn fn) {
  for (;;) {
    void* buf[kBatch] = {nullptr};
    dds_sample_info_t info[kBatch];
    dds_return_t n = dds_take(reader, buf, info, kBatch, kBatch);
    if (n <= 0) return;
    for (dds_return_t i = 0; i < n; i++) fn(buf[i], info[i]);
    dds_return_loan(reader, buf, n);
    if (static_cast<size_t>(n) < kBatch) return;
  }
}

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
  for (int i = 0; i < kMonitoringTopicCount; i++) m_readers[i] = infra.readers[i];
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
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    if (!IsDescriptionTopic(topic)) continue;
    dds_entity_t fresh = MonitoringWireReader::CreateReader(infra.subscriber, infra.wire_topics[i], topic);
    if (fresh <= 0) continue;
    // The first reader belongs to the participant's infrastructure list and
    // stays; a later replacement is deleted.
    if (m_readers[i] != infra.readers[i]) dds_delete(m_readers[i]);
    m_readers[i] = fresh;
  }
  // Held descriptions are announced again as they are released.
  m_senders.clear();
}

void DiscoveryDispatcher::Announce(const dds_Guid_t& key, bool alive) {
  if (alive)
    m_announced.insert(key);
  else
    m_announced.erase(key);
}

void DiscoveryDispatcher::TakeParticipants() {
  const dds_Guid_t own = m_participant.Guid();
  const auto callback = m_participant.Callbacks().participant;
  TakeAll(m_participant.Infra().participant_reader, [&](void* p, const dds_sample_info_t& info) {
    const auto* sample = static_cast<const dds_builtintopic_participant_t*>(p);
    const dds_Guid_t guid = ParticipantKey(GuidFromCyclone(sample->key));
    if (SamePrefix(guid, own)) return;  // our own participant
    if (Alive(info)) {
      if (!info.valid_data) return;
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
    } else {
      dds_ParticipantBuiltinTopicData record;
      auto it = m_participants.find(guid);
      if (it != m_participants.end())
        record = it->second.record;
      else
        ParticipantKeyRecord(sample->key, record);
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
  const dds_Guid_t own = m_participant.Guid();
  TakeAll(reader, [&](void* p, const dds_sample_info_t& info) {
    const auto* sample = static_cast<const dds_builtintopic_endpoint_t*>(p);
    const dds_Guid_t guid = GuidFromCyclone(sample->key);
    if (SamePrefix(guid, own)) {
      m_participant.RescanEndpoints();  // one of our own endpoints changed
      return;
    }
    if (Alive(info)) {
      if (!info.valid_data) return;
      if (IsHiddenTopicName(sample->topic_name)) {
        m_ignored.insert(guid);
        return;
      }
      Record record;
      auto& c = cache[guid];
      fromCyclone(*sample, record, c.partitions);
      c.Store(record);
      c.handle = info.instance_handle;
      Announce(guid, true);
      CallEndpoint(c, callback);
    } else {
      if (m_ignored.erase(guid)) return;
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
}

size_t DiscoveryDispatcher::TakeConverted(int topicIndex, size_t max,
                                          std::vector<std::unique_ptr<MonitoringSample>>& out) {
  const dds_Guid_t own = m_participant.Guid();
  const auto topic = static_cast<MonitoringTopic>(topicIndex);
  const dds_entity_t cyclone = m_readers[topicIndex];
  return MonitoringWireReader::TakeUpTo(cyclone, topic, max, [&](const MonitoringWire& wire,
                                                                  const dds_sample_info_t& info) {
    const void* p = &wire;
    // Every wire type starts with the GUID of the entity it describes.
    const VaduzediMonitoring_Guid* key = &wire.key;
    if (std::memcmp(key->prefix, own.prefix, 12) == 0) return;  // about our own entities
    if (info.valid_data) {
      dds_Guid_t sender;
      if (!SenderPrefix(cyclone, info.publication_handle, sender) || std::memcmp(sender.prefix, key->prefix, 12) != 0) {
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
    if (!sample->info.valid_data || m_announced.count(sample->entity_key)) {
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

bool DiscoveryDispatcher::SenderPrefix(dds_entity_t reader, dds_instance_handle_t publication, dds_Guid_t& prefix) {
  auto it = m_senders.find(publication);
  if (it != m_senders.end()) {
    prefix = it->second;
    return true;
  }
  dds_builtintopic_endpoint_t* writer = dds_get_matched_publication_data(reader, publication);
  if (writer == nullptr) return false;
  prefix = ParticipantKey(GuidFromCyclone(writer->key));
  dds_builtintopic_free_endpoint(writer);
  // Bounded: monitoring writers come and go with their participants.
  if (m_senders.size() >= 8192) m_senders.clear();
  m_senders.emplace(publication, prefix);
  return true;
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
