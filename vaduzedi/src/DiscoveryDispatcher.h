// DiscoveryDispatcher: the event thread of one participant. Once the
// participant's listener context is set, it
//  - takes the DCPSParticipant/DCPSPublication/DCPSSubscription samples and
//    calls the discovery callbacks: never for the participant's own entities
//    (filtered by GUID prefix first) nor for monitoring-topic endpoints and
//    builtin-topic readers of other participants; a
//    gone entity (disposed or without writers) is reported with handle 0 and
//    the last full record seen of it;
//  - creates the participant's readers (CreateReaders) when the context is
//    first set, and waits for discovery samples only: the monitoring-topic
//    readers are not woken for, but drained every kDrainPeriod (and on a
//    replay) in batches of at most kDrainBatch;
//  - takes the monitoring-topic samples, refuses those that a writer of
//    another participant sent and those over the size bounds, turns the rest
//    into records and queues them in the builtin readers: a description of an
//    entity not yet announced by discovery is held until it is, or for at
//    most one second and then until its participant is announced; one whose
//    participant is not announced within a lease is dropped, and so is the
//    oldest when more are held than the bound allows;
//  - learns the sender of the monitoring samples (the participant of each
//    monitoring writer) from discovery, while the writer exists, and keeps
//    it a while after the writer went, for the samples still on their way;
//  - hands on what a participant or endpoint sent before it went before its
//    departure: the monitoring readers are drained, and its held
//    descriptions handed on, before the departure is reported; descriptions
//    of a participant that went and that arrive later are handed on at once;
//  - when the listener context is set again, announces every entity it
//    knows and reads the descriptions again (new readers of the description
//    topics receive them from the writers' histories; the readers they
//    replace are drained and deleted);
//  - calls the data-available listeners of the builtin readers while they
//    have samples waiting.
// Everything runs on this one thread, so callbacks of one participant never
// overlap; Stop joins it, so no callback runs after Stop returns. The thread
// is started only when the listener context is first set: an application's
// participant has none.
#pragma once

#include <dds/dds.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DescriptionHold.h"
#include "GuidUtil.h"
#include "MonitoringSample.h"
#include "PackedRecord.h"
#include "vaduzedi.h"

namespace vaduzedi {

class MonitoringReader;
class Participant;

class DiscoveryDispatcher {
 public:
  // How long a description waits for the discovery of its entity.
  static constexpr std::chrono::milliseconds kDescriptionHold{1000};
  // How long a description waits for the discovery of its participant.
  static constexpr std::chrono::seconds kPendingLifetime{dds_MONITORING_PENDING_LIFETIME_SEC};
  static constexpr size_t kMaxHeld = dds_MONITORING_MAX_PENDING_DESCRIPTIONS;
  // How often the monitoring-topic readers are drained, and how many
  // samples one batch takes at most before its records are handed on.
  static constexpr std::chrono::milliseconds kDrainPeriod{50};
  static constexpr size_t kDrainBatch = 256;
  // How long a monitoring writer that went is still known as the sender of
  // its samples: those that were on their way when it went arrive within it.
  static constexpr std::chrono::milliseconds kSenderGrace{1000};

  explicit DiscoveryDispatcher(Participant& participant);
  ~DiscoveryDispatcher();
  // Starts the thread; later calls do nothing. The participant calls it under
  // its lock and never after Shutdown began, so Stop sees the thread.
  void Start();
  void Stop();
  bool OnThread() const { return std::this_thread::get_id() == m_threadId.load(); }
  // How many times every monitoring-topic reader has been drained until
  // empty (for tests and tools, from any thread).
  uint64_t DrainRounds() const { return m_drainRounds.load(); }

 private:
  template <class Record>
  // The last full record of a remote endpoint, kept packed (its names and
  // payloads are mostly unused space): it is needed only when the endpoint
  // goes (Cyclone's notice carries the key alone) or on a replay.
  struct Cached {
    std::string packed;  // the record, partition member cleared
    std::vector<std::string> partitions;
    dds_instance_handle_t handle = 0;
    void Store(Record record) {
      std::memset(&record.partition, 0, sizeof record.partition);
      packed = PackBytes(&record, sizeof record);
    }
    void Load(Record& record) const {
      if (!UnpackBytes(packed, &record, sizeof record)) std::memset(&record, 0, sizeof record);
    }
  };
  template <class Record>
  using EndpointCache = std::unordered_map<dds_Guid_t, Cached<Record>, GuidHash, GuidEqual>;
  struct CachedParticipant {
    dds_ParticipantBuiltinTopicData record;
    uint8_t ipv4[4];
    dds_instance_handle_t handle;
  };

  using TimePoint = std::chrono::steady_clock::time_point;
  // A monitoring writer of another participant (see m_senders).
  struct Sender {
    dds_Guid_t participant;
    bool gone = false;
    TimePoint goneAt;
  };

  void Run();
  // Takes every sample of a builtin-topic reader, in batches, and hands each
  // to fn(const void* sample, const dds_sample_info_t&).
  template <class Fn>
  void TakeDiscovery(dds_entity_t reader, Fn fn);
  void TakeParticipants();
  void TakePublications();
  void TakeSubscriptions();
  // Publications and subscriptions alike: cache the last full record, and
  // report a gone endpoint with it and handle 0.
  template <class Record, class Callback>
  void TakeEndpoints(dds_entity_t reader, EndpointCache<Record>& cache,
                     void (*fromCyclone)(const dds_builtintopic_endpoint_t&, Record&, std::vector<std::string>&),
                     Callback callback);
  // Drains every monitoring-topic reader in batches: takes, converts, queues
  // in the builtin reader and calls its listener, until the reader is empty.
  void DrainMonitoring();
  // The take-and-convert step of one monitoring-topic reader: takes at most
  // `max` samples, appends the records of the accepted ones to `out` (reusing
  // m_spares) and returns how many samples it took.
  size_t TakeConverted(int topicIndex, size_t max, std::vector<std::unique_ptr<MonitoringSample>>& out);
  // Queues a batch of one topic (holding descriptions not yet announced).
  void Route(MonitoringTopic topic, std::vector<std::unique_ptr<MonitoringSample>>& batch);
  // Calls the reader's listener while it takes samples.
  void DeliverTo(MonitoringReader* reader);
  // The participant (GUID with entity id 0) of the writer that sent a
  // sample; false when the writer is unknown.
  bool SenderOf(dds_instance_handle_t publication, dds_Guid_t& participant);
  // A monitoring writer discovered (alive) or gone, by the handle of its
  // discovery instance, which is the publication handle of its samples.
  void SenderAlive(dds_instance_handle_t handle, const dds_Guid_t& writer);
  void SenderGone(dds_instance_handle_t handle, const dds_Guid_t& writer);
  // Forgets the senders that went kSenderGrace before `drainStart`.
  void RetireSenders(TimePoint drainStart);
  // Before a departure reported from the current discovery batch: drains
  // the monitoring readers (once per batch), so that what arrived before
  // the departure is handed on first, then hands on the held descriptions
  // of the entities `leaving` selects.
  void BeforeDeparture(const DescriptionHold::Announced& leaving);
  void NoteDeparted(const dds_Guid_t& participant);
  bool Departed(const dds_Guid_t& participant) const { return m_departed.count(participant) != 0; }
  void ForgetDeparted();
  void ReleaseHeld();
  void Deliver(DescriptionHold::Released& released);
  // Announces every known entity again and recreates the readers of the
  // description topics, whose writers then send their histories again.
  void Replay();
  void CallParticipant(const dds_Guid_t& guid, CachedParticipant& c);
  template <class Record, class Callback>
  void CallEndpoint(Cached<Record>& c, Callback callback);
  void DeliverMonitoring();
  void Announce(const dds_Guid_t& key, bool alive);

  Participant& m_participant;
  std::thread m_thread;
  // The thread's id, for OnThread from any thread.
  std::atomic<std::thread::id> m_threadId{};
  std::atomic<uint64_t> m_drainRounds{0};
  // Records for the next conversions (from the participant's pool) and the
  // batch being converted; kept to reuse their memory.
  std::vector<std::unique_ptr<MonitoringSample>> m_spares;
  std::vector<std::unique_ptr<MonitoringSample>> m_batch;
  std::vector<std::unique_ptr<MonitoringSample>> m_ready;
  // The monitoring writers of other participants, by publication handle,
  // learnt from discovery: those alive, and those that went less than
  // kSenderGrace before the last drain (m_goneSenders, in order of going).
  std::unordered_map<dds_instance_handle_t, Sender> m_senders;
  std::deque<std::pair<TimePoint, dds_instance_handle_t>> m_goneSenders;
  // Participants that went less than a lease ago, and when.
  std::unordered_map<dds_Guid_t, TimePoint, GuidHash, GuidEqual> m_departed;
  std::deque<std::pair<TimePoint, dds_Guid_t>> m_departedOrder;
  // Whether the discovery batch being handled has drained the monitoring
  // readers before a departure.
  bool m_drainedForBatch = false;
  TimePoint m_now;

  std::unordered_map<dds_Guid_t, CachedParticipant, GuidHash, GuidEqual> m_participants;
  EndpointCache<dds_PublicationBuiltinTopicData> m_publications;
  EndpointCache<dds_SubscriptionBuiltinTopicData> m_subscriptions;
  // Infrastructure endpoints of other participants (monitoring topics, and
  // in this process builtin-topic readers): never reported.
  std::unordered_set<dds_Guid_t, GuidHash, GuidEqual> m_ignored;
  // Entities whose discovery has been delivered (descriptions may pass).
  std::unordered_set<dds_Guid_t, GuidHash, GuidEqual> m_announced;
  DescriptionHold m_held{kDescriptionHold, kPendingLifetime, kMaxHeld};
};

}  // namespace vaduzedi
