#include "DiscoveryDispatcher.h"

#include <pthread.h>

#include <cstring>

#include "BuiltinRecords.h"
#include "MonitoringReader.h"
#include "MonitoringTopics.h"
#include "NetworkAddress.h"
#include "Participant.h"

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

DiscoveryDispatcher::DiscoveryDispatcher(Participant& participant) : m_participant(participant) {
  m_thread = std::thread([this] { Run(); });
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
  const Infrastructure& infra = m_participant.Infra();
  const dds_entity_t pp = m_participant.CycloneParticipant();
  dds_entity_t ws = dds_create_waitset(pp);
  if (ws <= 0) return;
  dds_waitset_attach(ws, infra.guard, 0);
  std::vector<dds_entity_t> readers{infra.participant_reader, infra.publication_reader, infra.subscription_reader};
  readers.insert(readers.end(), infra.readers.begin(), infra.readers.end());
  for (dds_entity_t r : readers) {
    dds_entity_t cond = dds_create_readcondition(r, DDS_ANY_STATE);
    if (cond > 0) dds_waitset_attach(ws, cond, r);
  }
  while (!m_participant.ShuttingDown()) {
    m_now = std::chrono::steady_clock::now();
    dds_duration_t timeout = DDS_SECS(1);
    if (!m_held.empty()) {
      auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(m_held.front().deadline - m_now).count();
      timeout = wait < 0 ? 0 : (wait < timeout ? wait : timeout);
    }
    // An error means Cyclone itself is gone (deleted at process exit).
    if (dds_waitset_wait(ws, nullptr, 0, timeout) < 0 || m_participant.ShuttingDown()) break;
    dds_set_guardcondition(infra.guard, false);
    m_now = std::chrono::steady_clock::now();
    TakeParticipants();
    TakePublications();
    TakeSubscriptions();
    ReleaseHeld();
    TakeMonitoring();
    DeliverMonitoring();
  }
  dds_delete(ws);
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
      dds_RemoteParticipantRecord rec;
      std::memset(&rec, 0, sizeof rec);
      rec.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
      std::memcpy(rec.ipv4, c.ipv4, 4);
      rec.guid = guid;
      rec.handle = info.instance_handle;
      Announce(guid, true);
      if (callback)
        callback(m_participant.Handle(), &c.record,
                 static_cast<dds_InstanceHandle_t>(reinterpret_cast<uintptr_t>(&rec)));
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
      auto& c = cache[guid];
      fromCyclone(*sample, c.record, c.partitions);
      Announce(guid, true);
      if (callback) {
        Record record = c.record;
        PartitionView view(c.partitions);
        record.partition.name = view.Seq();
        callback(m_participant.Handle(), &record, info.instance_handle);
      }
    } else {
      if (m_ignored.erase(guid)) return;
      Cached<Record> gone;
      auto it = cache.find(guid);
      if (it != cache.end()) {
        gone = std::move(it->second);
        cache.erase(it);
      } else {
        std::memset(&gone.record, 0, sizeof gone.record);
        EndpointKeyRecord(sample->key, sample->participant_key, gone.record.key, gone.record.participant_key);
      }
      Announce(guid, false);
      if (callback) {
        PartitionView view(gone.partitions);
        gone.record.partition.name = view.Seq();
        callback(m_participant.Handle(), &gone.record, 0);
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

void DiscoveryDispatcher::TakeMonitoring() {
  const dds_Guid_t own = m_participant.Guid();
  const auto& infra = m_participant.Infra();
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    MonitoringReader* reader = m_participant.MonitoringReaderFor(topic);
    TakeAll(infra.readers[i], [&](void* p, const dds_sample_info_t& info) {
      auto sample = MonitoringSampleFromWire(topic, p, info);
      if (SamePrefix(sample->entity_key, own)) return;  // about our own entities
      if (IsDescriptionTopic(topic) && sample->info.valid_data && !m_announced.count(sample->entity_key)) {
        m_held.push_back(Held{m_now + kDescriptionHold, std::move(sample)});
        return;
      }
      reader->Enqueue(std::move(sample));
      while (reader->Pending() > kMaxQueued) {
        dds_DataSeq data;
        dds_SampleInfoSeq infos;
        if (reader->Take(&data, &infos, 1, 0xffff, 0xffff, 0xffff) != dds_RETCODE_OK) break;
        reader->ReturnLoan(&data, &infos);
      }
    });
  }
}

void DiscoveryDispatcher::ReleaseHeld() {
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (it->deadline <= m_now || m_announced.count(it->sample->entity_key)) {
      MonitoringReader* reader = m_participant.MonitoringReaderFor(it->sample->topic);
      reader->Enqueue(std::move(it->sample));
      it = m_held.erase(it);
    } else {
      ++it;
    }
  }
}

void DiscoveryDispatcher::DeliverMonitoring() {
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    MonitoringReader* reader = m_participant.MonitoringReaderFor(static_cast<MonitoringTopic>(i));
    // Call the listener while it takes samples, so none is left waiting
    // for a later notification.
    for (int round = 0; round < 1000; round++) {
      size_t before = reader->Pending();
      if (before == 0 || !reader->NotifyDataAvailable()) break;
      if (reader->Pending() >= before) break;
      if (m_participant.ShuttingDown()) return;
    }
  }
}

}  // namespace vaduzedi
