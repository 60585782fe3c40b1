/*
 * Builds and runs one layer participant. Create makes the Cyclone participant, its monitoring
 * topics and writers, the builtin subscriber with its readers, and then the dispatcher and
 * publisher. The event thread later calls CreateReaders once a listener context is set. m_mutex
 * guards the handles, the context and the subscriber list; m_countsMutex separately guards the
 * per-endpoint counters. Shutdown stops the threads first, waits for listener calls, unregisters
 * handles and only then deletes the Cyclone participant.
 */
#include "Participant.h"

#include <algorithm>

#include "DiscoveryDispatcher.h"
#include "EntityRegistry.h"
#include "MonitoringPublisher.h"
#include "MonitoringReader.h"
#include "MonitoringSamplePool.h"
#include "MonitoringTopics.h"
#include "MonitoringWireReader.h"
#include "Subscriber.h"

namespace vaduzedi {


Participant::Participant(int domain_id, const DiscoveryCallbacks& callbacks)
    : Entity(EntityKind::Participant), m_domainId(domain_id), m_callbacks(callbacks) {}

Participant::~Participant() { Shutdown(); }

std::shared_ptr<Participant> Participant::Create(int domain_id, const dds_DomainParticipantQos& qos,
                                                 const DiscoveryCallbacks& callbacks) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<Participant> p(new Participant(domain_id, callbacks));
  if (!p->Build(qos)) {
    // Shutdown is idempotent and copes with a partly built participant: it deletes whatever
    // Cyclone entities exist through the participant handle.
    p->Shutdown();
    return nullptr;
  }
  return p;
}

bool Participant::Build(const dds_DomainParticipantQos& qos) {
  m_autoenable = qos.entity_factory.autoenable_created_entities;
  dds_qos_t* pq = dds_create_qos();
  // User data is capped at 256 bytes, so 300 bytes of user data publish only the first 256.
  uint32_t size = qos.user_data.size > 256 ? 256 : qos.user_data.size;
  if (size > 0) dds_qset_userdata(pq, qos.user_data.value, size);
  m_pp = dds_create_participant(static_cast<dds_domainid_t>(m_domainId), pq, nullptr);
  dds_delete_qos(pq);
  // Cyclone returns a negative code on failure; m_pp is reset to 0 so that Shutdown skips
  // dds_delete.
  if (m_pp <= 0) {
    m_pp = 0;
    return false;
  }
  dds_guid_t g;
  // On failure m_pp stays set, so Create's Shutdown still deletes the participant.
  if (dds_get_guid(m_pp, &g) != DDS_RETCODE_OK) return false;
  m_guid = GuidFromCyclone(g);

  m_infra.publisher = dds_create_publisher(m_pp, nullptr, nullptr);
  m_infra.subscriber = dds_create_subscriber(m_pp, nullptr, nullptr);
  m_infra.guard = dds_create_guardcondition(m_pp);
  if (m_infra.publisher <= 0 || m_infra.subscriber <= 0 || m_infra.guard <= 0) return false;
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    dds_qos_t* q = MonitoringTopicQos(topic);
    m_infra.topics[i] = dds_create_topic(m_pp, MonitoringTopicDescriptor(topic), MonitoringTopicName(topic), q, nullptr);
    // A write never waits: one that a reader of this process rejects (its
    // resource limits full) would otherwise hold up the rounds of every
    // participant on the one publisher thread.
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, 0);
    // The topic was created above with the unmodified QoS, so only the writer gets the zero
    // blocking time; no writer is attempted for a failed topic.
    if (m_infra.topics[i] > 0) m_infra.writers[i] = dds_create_writer(m_infra.publisher, m_infra.topics[i], q, nullptr);
    dds_delete_qos(q);
    if (m_infra.topics[i] <= 0 || m_infra.writers[i] <= 0) return false;
  }

  // One pool is shared by all six MonitoringReaders.
  m_samplePool = std::make_shared<MonitoringSamplePool>(kSamplePoolCapacity);
  m_builtin = std::make_shared<Subscriber>(this, true);
  // Registered under its public handle type, so API lookups can find the builtin subscriber.
  EntityRegistry::Instance().Add(static_cast<_dds_Subscriber*>(m_builtin.get()), m_builtin);
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    auto reader = std::make_shared<MonitoringReader>(static_cast<MonitoringTopic>(i), m_builtin.get(), m_samplePool);
    m_monitoringReaders[i] = reader;
    m_builtin->AddReader(reader);
    EntityRegistry::Instance().Add(static_cast<_dds_DataReader*>(reader.get()), reader);
  }

  // The dispatcher and publisher are made last, once every handle they use exists; a failure
  // earlier leaves both null, and the methods that use them check for that.
  m_dispatcher = std::make_unique<DiscoveryDispatcher>(*this);
  m_publisher = std::make_unique<MonitoringPublisher>(*this);
  return true;
}

bool Participant::CreateReaders() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The flag is set before any reader is made, so a failure part way is not retried. A repeated
  // call reports only whether the last reader exists.
  if (m_readersCreated) return m_infra.subscription_reader > 0;
  m_readersCreated = true;
  for (int i = 0; i < kMonitoringTopicCount; i++) {
    const auto topic = static_cast<MonitoringTopic>(i);
    // Each wire topic is derived from the matching topic made in Build.
    m_infra.wire_topics[i] = MonitoringWireReader::CreateTopic(m_pp, topic, m_infra.topics[i]);
    if (m_infra.wire_topics[i] <= 0) return false;
    m_infra.readers[i] = MonitoringWireReader::CreateReader(m_infra.subscriber, m_infra.wire_topics[i], topic);
    if (m_infra.readers[i] <= 0) return false;
  }
  m_infra.participant_reader = dds_create_reader(m_pp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, nullptr, nullptr);
  m_infra.publication_reader = dds_create_reader(m_pp, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, nullptr);
  if (m_infra.participant_reader <= 0 || m_infra.publication_reader <= 0) return false;
  // Set last: it tells that every reader exists.
  m_infra.subscription_reader = dds_create_reader(m_pp, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, nullptr);
  return m_infra.subscription_reader > 0;
}

bool Participant::HasReaders() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_readersCreated && m_infra.subscription_reader > 0;
}

void Participant::ReplaceMonitoringReader(MonitoringTopic topic, dds_entity_t fresh) {
  dds_entity_t old;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    old = m_infra.readers[static_cast<int>(topic)];
    m_infra.readers[static_cast<int>(topic)] = fresh;
  }
  // The old reader is deleted after the lock is released, so other callers of m_mutex do not wait
  // on Cyclone's teardown.
  if (old > 0) dds_delete(old);
}

// Matches the three builtin-topic readers, the monitoring writers and the monitoring readers.
// Topics, wire topics, the publisher, the subscriber and the guard are not matched.
bool Participant::IsInfrastructure(dds_entity_t e) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (e == m_infra.participant_reader || e == m_infra.publication_reader || e == m_infra.subscription_reader)
    return true;
  return std::find(m_infra.writers.begin(), m_infra.writers.end(), e) != m_infra.writers.end() ||
         std::find(m_infra.readers.begin(), m_infra.readers.end(), e) != m_infra.readers.end();
}

void Participant::SetListenerContext(void* context) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context = context;
    // Set again: everything known is announced again.
    if (m_contextSet) m_replay.store(true);
    m_contextSet = true;
    // The event thread exists only once a context is set (a monitor's
    // participant); never after Shutdown began, which then joins it.
    if (!m_shutDown && m_dispatcher) m_dispatcher->Start();
  }
  // Releases any thread blocked in WaitForListenerContext. The notify happens after the lock is
  // dropped, so woken threads can take it at once.
  m_contextCv.notify_all();
  // Triggers the guard so the event thread notices the new context or replay request.
  Wake();
}

void* Participant::GetListenerContext() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_context;
}

bool Participant::WaitForListenerContext() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate is checked under the lock, so a set or stop made before the wait is not missed.
  m_contextCv.wait(lock, [this] { return m_contextSet || m_stopping.load(); });
  // Returns false when stopping, even if a context had been set.
  return m_contextSet && !m_stopping.load();
}

MonitoringReader* Participant::MonitoringReaderFor(MonitoringTopic topic) const {
  // No lock is taken: the array is filled only in Build and not changed afterwards.
  return m_monitoringReaders[static_cast<int>(topic)].get();
}

void Participant::Wake() {
  // The guard is 0 until Build creates it, and no trigger is sent then.
  if (m_infra.guard > 0) dds_set_guardcondition(m_infra.guard, true);
}

void Participant::RescanEndpoints() {
  if (m_publisher) m_publisher->Poke();
}

void Participant::AddSubscriber(std::shared_ptr<Subscriber> subscriber) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_userSubscribers.push_back(std::move(subscriber));
}

std::shared_ptr<Subscriber> Participant::RemoveSubscriber(const Subscriber* subscriber) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = std::find_if(m_userSubscribers.begin(), m_userSubscribers.end(),
                         [subscriber](const std::shared_ptr<Subscriber>& s) { return s.get() == subscriber; });
  // Null when the subscriber is not in the list, for example if it was already removed.
  if (it == m_userSubscribers.end()) return nullptr;
  auto s = std::move(*it);
  m_userSubscribers.erase(it);
  // The shared_ptr is handed back, so the caller decides when the subscriber is destroyed.
  return s;
}

std::vector<std::shared_ptr<Subscriber>> Participant::UserSubscribers() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy, so callers iterate without holding m_mutex.
  return m_userSubscribers;
}

void Participant::CountSent(const dds_Guid_t& endpoint, uint64_t samples, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_countsMutex);
  // operator[] creates a zeroed entry on the first count for an endpoint.
  auto& c = m_counts[endpoint];
  c.sent_samples += samples;
  c.sent_bytes += bytes;
}

void Participant::CountReceived(const dds_Guid_t& endpoint, uint64_t samples, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_countsMutex);
  auto& c = m_counts[endpoint];
  c.received_samples += samples;
  c.received_bytes += bytes;
}

EndpointCounts Participant::CountsOf(const dds_Guid_t& endpoint) const {
  std::lock_guard<std::mutex> lock(m_countsMutex);
  auto it = m_counts.find(endpoint);
  // An endpoint never counted reports all zeros.
  return it == m_counts.end() ? EndpointCounts() : it->second;
}

void Participant::ClearListeners() {
  // Works on a snapshot with the builtin subscriber added, so no lock is held while listeners are
  // cleared.
  std::vector<std::shared_ptr<Subscriber>> subscribers = UserSubscribers();
  if (m_builtin) subscribers.push_back(m_builtin);
  for (const auto& s : subscribers) {
    for (const auto& r : s->Readers()) {
      r->SetListenerContext(nullptr);
      r->SetListener(nullptr, 0);
    }
  }
}

// The dispatcher is null when Build failed before creating it.
bool Participant::OnEventThread() const { return m_dispatcher && m_dispatcher->OnThread(); }

uint64_t Participant::DrainRounds() const { return m_dispatcher ? m_dispatcher->DrainRounds() : 0; }

void Participant::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second call returns here, and so does the destructor after an explicit Shutdown.
    if (m_shutDown) return;
    m_shutDown = true;
    // Setting it under the lock keeps a waiter in WaitForListenerContext from missing it between
    // its check and its wait.
    m_stopping = true;
  }
  // The notify and the guard trigger wake any thread waiting for the context and the event thread,
  // so both see m_stopping.
  m_contextCv.notify_all();
  Wake();
  // The publisher stops before the dispatcher, and both stop before any reader or the Cyclone
  // participant goes away.
  if (m_publisher) m_publisher->Stop();
  if (m_dispatcher) m_dispatcher->Stop();
  // No listener call of a builtin reader runs now (they run on the event
  // thread); user readers wait for their own calls.
  std::vector<std::shared_ptr<Subscriber>> subscribers = UserSubscribers();
  if (m_builtin) subscribers.push_back(m_builtin);
  for (const auto& s : subscribers) {
    for (const auto& r : s->Readers()) {
      // Each reader is removed from the registry before its listener calls are awaited, so no new
      // lookup finds a reader that is being drained.
      EntityRegistry::Instance().Remove(static_cast<_dds_DataReader*>(r.get()));
      r->WaitForListenerCalls();
    }
    EntityRegistry::Instance().Remove(static_cast<_dds_Subscriber*>(s.get()));
  }
  // The handle stays stored: later uses of it fail in Cyclone, harmlessly.
  // The dispatcher (stopped) stays until the destructor: OnEventThread may
  // still look at it.
  if (m_pp > 0) dds_delete(m_pp);
  m_publisher.reset();
}

}  // namespace vaduzedi
