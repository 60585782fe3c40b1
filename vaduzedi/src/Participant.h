// Participant: a domain participant made through the layer. It owns
//  - the Cyclone DDS participant (user data from the creation QoS; no
//    Cyclone QoS properties, so Cyclone's own __Pid/__Hostname stay),
//  - the layer's infrastructure in it: the six monitoring topics with one
//    writer each and, once the listener context is first set (which only a
//    monitor does), one reader each and readers of the three DCPS builtin
//    topics; an application publishes its own records and reads nobody's,
//  - the builtin subscriber with the six MonitoringReaders,
//  - the DiscoveryDispatcher (discovery callbacks and monitoring listeners;
//    its thread starts when the listener context is first set) and the
//    MonitoringPublisher (descriptions and statistics of this participant
//    and its writers and readers, run by the process's publisher thread),
//  - user subscribers made through the API.
#pragma once

#include <dds/dds.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Entity.h"
#include "GuidUtil.h"
#include "Handles.h"
#include "MonitoringSample.h"
#include "UserTopics.h"

namespace vaduzedi {

class DiscoveryDispatcher;
class MonitoringPublisher;
class MonitoringReader;
class MonitoringSamplePool;
class Subscriber;

// The discovery callbacks taken from the creation properties.
struct DiscoveryCallbacks {
  dds_OnRemoteParticipantChanged participant = nullptr;
  dds_OnRemotePublicationChanged publication = nullptr;
  dds_OnRemoteSubscriptionChanged subscription = nullptr;
};

// Samples and bytes the layer counted for one endpoint.
struct EndpointCounts {
  uint64_t sent_samples = 0;
  uint64_t sent_bytes = 0;
  uint64_t received_samples = 0;
  uint64_t received_bytes = 0;
};

// Cyclone handles of the layer's own entities in the participant.
struct Infrastructure {
  std::array<dds_entity_t, kMonitoringTopicCount> topics{};
  // The same topics on the layer's own sertype, which the readers use
  // (MonitoringWireReader).
  std::array<dds_entity_t, kMonitoringTopicCount> wire_topics{};
  std::array<dds_entity_t, kMonitoringTopicCount> writers{};
  // The description readers are replaced on a replay (by the event thread,
  // under the participant's lock).
  std::array<dds_entity_t, kMonitoringTopicCount> readers{};
  dds_entity_t participant_reader = 0;
  dds_entity_t publication_reader = 0;
  dds_entity_t subscription_reader = 0;
  dds_entity_t publisher = 0;
  dds_entity_t subscriber = 0;
  dds_entity_t guard = 0;
};

class Participant : public _dds_DomainParticipant, public Entity {
 public:
  // Creates the participant and starts its threads; null on failure. The
  // handles of the builtin subscriber and its readers are registered.
  static std::shared_ptr<Participant> Create(int domain_id, const dds_DomainParticipantQos& qos,
                                             const DiscoveryCallbacks& callbacks);
  ~Participant() override;

  _dds_DomainParticipant* Handle() { return this; }
  int DomainId() const { return m_domainId; }
  dds_entity_t CycloneParticipant() const { return m_pp; }
  const dds_Guid_t& Guid() const { return m_guid; }
  const DiscoveryCallbacks& Callbacks() const { return m_callbacks; }
  const Infrastructure& Infra() const { return m_infra; }
  // The entity factory setting of the creation QoS (Cyclone always enables
  // entities it creates; the setting is reported as given).
  bool AutoenableCreatedEntities() const { return m_autoenable; }
  bool IsInfrastructure(dds_entity_t entity) const;
  // Creates the monitoring-topic readers and the builtin-topic readers (the
  // event thread does, once the listener context is first set); true when
  // they all exist. Later calls create nothing.
  bool CreateReaders();
  // True once CreateReaders has made every reader.
  bool HasReaders() const;
  // Puts a new reader in place of the topic's monitoring-topic reader and
  // deletes the old one (the event thread does, on a replay).
  void ReplaceMonitoringReader(MonitoringTopic topic, dds_entity_t fresh);

  // The listener context; setting it the first time starts the delivery of
  // discovery callbacks and monitoring samples, setting it again asks for a
  // replay of everything known (TakeReplayRequest).
  void SetListenerContext(void* context);
  bool TakeReplayRequest() { return m_replay.exchange(false); }
  void* GetListenerContext() const;
  // Blocks until the context has been set or Shutdown began; true if set.
  bool WaitForListenerContext();
  bool ShuttingDown() const { return m_stopping.load(); }

  std::shared_ptr<Subscriber> BuiltinSubscriber() const { return m_builtin; }
  MonitoringReader* MonitoringReaderFor(MonitoringTopic topic) const;
  // Records of returned loans, reused by the event thread.
  static constexpr size_t kSamplePoolCapacity = 1024;
  const std::shared_ptr<MonitoringSamplePool>& SamplePool() const { return m_samplePool; }
  // Wakes the event thread (new listener, context, or stop).
  void Wake();
  // Asks the publisher for an early scan of the participant's endpoints.
  void RescanEndpoints();

  // User subscribers (made through the API), kept until deleted.
  void AddSubscriber(std::shared_ptr<Subscriber> subscriber);
  std::shared_ptr<Subscriber> RemoveSubscriber(const Subscriber* subscriber);
  std::vector<std::shared_ptr<Subscriber>> UserSubscribers() const;
  // Types registered and topics created through the API.
  UserTopics& Topics() { return m_topics; }

  // Counting of samples and bytes, reported in the statistics.
  void CountSent(const dds_Guid_t& endpoint, uint64_t samples, uint64_t bytes);
  void CountReceived(const dds_Guid_t& endpoint, uint64_t samples, uint64_t bytes);
  EndpointCounts CountsOf(const dds_Guid_t& endpoint) const;

  // Removes every listener and listener context of the participant's
  // readers (never waits).
  void ClearListeners();
  // True when called on the participant's event thread.
  bool OnEventThread() const;
  // How many times the event thread has drained every monitoring-topic
  // reader (for tests and tools).
  uint64_t DrainRounds() const;
  // Stops both threads (waiting for callbacks in flight), unregisters the
  // builtin handles and deletes the Cyclone participant. Idempotent; must
  // not be called on the event thread.
  void Shutdown();

 private:
  Participant(int domain_id, const DiscoveryCallbacks& callbacks);
  bool Build(const dds_DomainParticipantQos& qos);

  const int m_domainId;
  const DiscoveryCallbacks m_callbacks;
  dds_entity_t m_pp = 0;
  dds_Guid_t m_guid{};
  bool m_autoenable = true;
  Infrastructure m_infra;

  mutable std::mutex m_mutex;
  std::condition_variable m_contextCv;
  void* m_context = nullptr;
  bool m_contextSet = false;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_replay{false};
  bool m_shutDown = false;
  bool m_readersCreated = false;

  std::shared_ptr<MonitoringSamplePool> m_samplePool;
  std::shared_ptr<Subscriber> m_builtin;
  std::array<std::shared_ptr<MonitoringReader>, kMonitoringTopicCount> m_monitoringReaders;
  std::vector<std::shared_ptr<Subscriber>> m_userSubscribers;
  UserTopics m_topics;

  mutable std::mutex m_countsMutex;
  std::unordered_map<dds_Guid_t, EndpointCounts, GuidHash, GuidEqual> m_counts;

  std::unique_ptr<DiscoveryDispatcher> m_dispatcher;
  std::unique_ptr<MonitoringPublisher> m_publisher;
};

}  // namespace vaduzedi
