// DiscoveryDispatcher: the event thread of one participant. Once the
// participant's listener context is set, it
//  - takes the DCPSParticipant/DCPSPublication/DCPSSubscription samples and
//    calls the discovery callbacks: never for the participant's own entities
//    (filtered by GUID prefix first) nor for monitoring-topic endpoints and
//    builtin-topic readers of other participants; a
//    gone entity (disposed or without writers) is reported with handle 0 and
//    the last full record seen of it;
//  - takes the monitoring-topic samples, turns them into records and queues
//    them in the builtin readers: a description of an entity not yet
//    announced by discovery is held until it is, or for at most one second;
//  - calls the data-available listeners of the builtin readers while they
//    have samples waiting.
// Everything runs on this one thread, so callbacks of one participant never
// overlap; Stop joins it, so no callback runs after Stop returns.
#pragma once

#include <dds/dds.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "GuidUtil.h"
#include "MonitoringSample.h"
#include "vaduzedi.h"

namespace vaduzedi {

class Participant;

class DiscoveryDispatcher {
 public:
  // How long a description waits for the discovery of its entity.
  static constexpr std::chrono::milliseconds kDescriptionHold{1000};

  explicit DiscoveryDispatcher(Participant& participant);
  ~DiscoveryDispatcher();
  void Stop();
  bool OnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

 private:
  struct Held {
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<MonitoringSample> sample;
  };
  template <class Record>
  struct Cached {
    Record record;
    std::vector<std::string> partitions;
  };
  template <class Record>
  using EndpointCache = std::unordered_map<dds_Guid_t, Cached<Record>, GuidHash, GuidEqual>;
  struct CachedParticipant {
    dds_ParticipantBuiltinTopicData record;
    uint8_t ipv4[4];
  };

  void Run();
  void TakeParticipants();
  void TakePublications();
  void TakeSubscriptions();
  // Publications and subscriptions alike: cache the last full record, and
  // report a gone endpoint with it and handle 0.
  template <class Record, class Callback>
  void TakeEndpoints(dds_entity_t reader, EndpointCache<Record>& cache,
                     void (*fromCyclone)(const dds_builtintopic_endpoint_t&, Record&, std::vector<std::string>&),
                     Callback callback);
  void TakeMonitoring();
  void ReleaseHeld();
  void DeliverMonitoring();
  void Announce(const dds_Guid_t& key, bool alive);

  Participant& m_participant;
  std::thread m_thread;
  std::chrono::steady_clock::time_point m_now;

  std::unordered_map<dds_Guid_t, CachedParticipant, GuidHash, GuidEqual> m_participants;
  EndpointCache<dds_PublicationBuiltinTopicData> m_publications;
  EndpointCache<dds_SubscriptionBuiltinTopicData> m_subscriptions;
  // Infrastructure endpoints of other participants (monitoring topics, and
  // in this process builtin-topic readers): never reported.
  std::unordered_set<dds_Guid_t, GuidHash, GuidEqual> m_ignored;
  // Entities whose discovery has been delivered (descriptions may pass).
  std::unordered_set<dds_Guid_t, GuidHash, GuidEqual> m_announced;
  std::deque<Held> m_held;
};

}  // namespace vaduzedi
