/*
 * Keeps a registry of remote participants, data writers and data readers for each watched domain,
 * fed by two sources: the discovery callbacks installed by StartMonitoring, and listeners on six
 * builtin monitoring readers that carry descriptions and statistics. Each source updates records
 * under the recursive entity mutex through the Locked helpers and then reports the change to
 * subscribed IMonitorWatcher objects through Dispatch or DispatchAll, which run under the dispatch
 * mutex. A participant description that arrives before discovery is parked in a pending map,
 * bounded per domain and by age. An endpoint description that arrives first creates an unconfirmed
 * record; discovery later confirms it, or the participant's disposal disposes it. Watcher
 * subscriptions are queued and applied at the start of each dispatch, so watchers may subscribe or
 * unsubscribe from inside their own callbacks. Initialize must run before GetInstance, because
 * GetInstance dereferences the stored instance.
 */
#include "Monitor.h"

#include "EngineAssert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

// Null until Initialize and again after Finalize.
std::unique_ptr<Monitor> Monitor::s_instance;

namespace {

// The listener of a monitoring reader: hands the notification to the
// Monitor stored as the reader's listener context, if any.
template <class T>
void OnMonitoringDataAvailable(_dds_DataReader* reader) {
  // AttachListeners sets this context before the listener and DetachListeners clears it first, so
  // a notification that races a detach finds null here and does nothing.
  auto* monitor = static_cast<Monitor*>(dds_DataReader_get_listener_context(reader));
  if (monitor != nullptr) monitor->OnDataAvailable<T>(reader);
}

// Pairs a builtin reader's name with the listener instantiated for that reader's sample type.
struct MonitoringReader {
  const char* name;
  dds_DataReaderListener_data_available_fn listener;
};

// The type argument chooses which OnDataAvailable<T> the listener runs, so each name in the table
// must be paired with the sample type of that reader.
template <class T>
constexpr MonitoringReader Reader(const char* name) {
  return {name, &OnMonitoringDataAvailable<T>};
}

// Writer and reader descriptions may create records, as discovery does, and
// call their watchers before the entity lock is released; participant
// descriptions and statistics release it first.
template <class T>
constexpr bool kDispatchUnderEntityLock = false;
// The two true cases follow the watcher contract: only writer and reader descriptions raise
// discovery and QoS-change operations, and those operations must run while the entity lock is
// held.
template <>
constexpr bool kDispatchUnderEntityLock<DDSMonitoring_DataWriterDescription> = true;
template <>
constexpr bool kDispatchUnderEntityLock<DDSMonitoring_DataReaderDescription> = true;

// In the order in which listeners are attached and removed: descriptions,
// then writer, reader and participant statistics.
const MonitoringReader kMonitoringReaders[] = {
    Reader<DDSMonitoring_DomainParticipantDescription>("dds_DomainParticipantDescription"),
    Reader<DDSMonitoring_DataWriterDescription>("dds_DataWriterDescription"),
    Reader<DDSMonitoring_DataReaderDescription>("dds_DataReaderDescription"),
    Reader<DDSMonitoring_SimpleDataWriterEntityStatistics>("dds_DataWriterEntityStatistics"),
    Reader<DDSMonitoring_SimpleDataReaderEntityStatistics>("dds_DataReaderEntityStatistics"),
    Reader<DDSMonitoring_SimpleDomainParticipantEntityStatistics>("dds_DomainParticipantEntityStatistics"),
};

// Six, one for each table entry; it sizes the reader arrays used for both attaching and detaching.
constexpr size_t kReaderCount = std::size(kMonitoringReaders);

// The six readers, looked up by name in the table's order of names (1 to 6
// of the builtin subscriber's list), kept in the order of the table.
std::array<_dds_DataReader*, kReaderCount> LookUpReaders(ParticipantRef const& ref) {
  // Slot 5, participant statistics, is looked up fourth, before writer and reader statistics, but
  // it is stored back at index 5. The result therefore lines up index for index with
  // kMonitoringReaders.
  static const size_t kLookUpOrder[kReaderCount] = {0, 1, 2, 5, 3, 4};
  // A slot stays null when GetBuiltinReader returns null for its name; AttachListeners and
  // DetachListeners skip such slots.
  std::array<_dds_DataReader*, kReaderCount> readers{};
  for (size_t index : kLookUpOrder) readers[index] = ref.GetBuiltinReader(kMonitoringReaders[index].name);
  return readers;
}

// Names in the discovery records are zero-terminated within 256 bytes.
std::string InlineName(const char (&text)[256]) { return std::string(text, strnlen(text, sizeof text)); }

// Works on a copy whose size is cut to the byte count of its value array. A size larger than the
// array becomes the array's size, so later readers of the payload never count past it.
dds_UserDataQosPolicy ClampedPayload(dds_UserDataQosPolicy const& payload) {
  dds_UserDataQosPolicy copy = payload;
  if (copy.size > sizeof copy.value) copy.size = sizeof copy.value;
  return copy;
}

// The IPv4 address in the layer's record of a remote participant, which the
// participant callback's non-zero instance handle points to.
IpAddress AddressBehindHandle(unsigned long handle) {
  // An all-zero address is returned for handle 0, which the callbacks use for disposal, and when
  // the marker does not match. OnRemoteParticipantChanged treats zero as "not known yet".
  IpAddress address;
  if (handle == 0) return address;
  // The handle's integer value is used as the address of the record.
  const auto* record = reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(handle));
  uint32_t magic = 0;
  std::memcpy(&magic, record, sizeof magic);
  // The four octets are read only when the record begins with the expected marker; otherwise the
  // address stays all zero.
  if (magic == dds_REMOTE_PARTICIPANT_RECORD_MAGIC) {
    std::memcpy(address.octets, record + dds_REMOTE_PARTICIPANT_IPV4_OFFSET, sizeof address.octets);
  }
  return address;
}

// entityId 0 marks a participant GUID; AddLocked never lists such a GUID as unconfirmed.
Guid GuidOfPrefix(const void* prefix) {
  Guid guid;
  std::memcpy(guid.prefix, prefix, sizeof guid.prefix);
  guid.entityId = 0;
  return guid;
}

// A raw copy of sizeof(Guid) bytes, so the source must have Guid's exact layout.
Guid GuidOf(const void* bytes) {
  Guid guid;
  std::memcpy(&guid, bytes, sizeof guid);
  return guid;
}

// A duration (signed seconds, unsigned nanoseconds) in microseconds.
std::chrono::microseconds Microseconds(dds_Duration_t const& d) {
  // Nanoseconds are truncated to whole microseconds: sec 2 and nanosec 1500 give 2000001 µs.
  // Seconds are widened to 64 bits before the multiplication.
  return std::chrono::microseconds(static_cast<int64_t>(d.sec) * 1000000 + static_cast<int64_t>(d.nanosec / 1000));
}

// A CPU time (duration form) in nanoseconds.
int64_t Nanoseconds(dds_Duration_t const& d) {
  // Example: sec 1 and nanosec 5 give 1000000005. The widening to 64 bits keeps large second
  // counts from overflowing.
  return static_cast<int64_t>(d.sec) * 1000000000 + static_cast<int64_t>(d.nanosec);
}

// Copies a status member of a monitoring record whole into a registry status
// record of the same layout.
template <class Status, class Member>
Status StatusOf(Member const& member) {
  // The static_assert catches a size mismatch at compile time. Because the copy is bytewise, the
  // field order must match as well.
  static_assert(sizeof(Status) == sizeof(Member), "status layout");
  Status status;
  std::memcpy(static_cast<void*>(&status), &member, sizeof status);
  return status;
}

}  // namespace

// ---------------------------------------------------------------------------
// Singleton

Monitor::Monitor() : m_participantManager(ParticipantManager::GetInstance()) {}

// The id list is a copy, so StopMonitoring can erase entries from m_watchedDomains while this loop
// runs.
Monitor::~Monitor() {
  for (int domainId : GetWatchedDomainIdList()) StopMonitoring(domainId);
}

// Any earlier instance is swapped into `previous` and destroyed when the function returns, which
// stops its domains. The function always reports success.
bool Monitor::Initialize() {
  std::unique_ptr<Monitor> previous = std::make_unique<Monitor>();
  s_instance.swap(previous);
  return true;
}

void Monitor::Finalize() {
  // s_instance is left null before the Monitor is destroyed at the end of this scope. GetInstance
  // must not be called until Initialize runs again.
  std::unique_ptr<Monitor> instance = std::move(s_instance);
}

Monitor& Monitor::GetInstance() { return *s_instance; }

// ---------------------------------------------------------------------------
// Watched domains

bool Monitor::StartMonitoring(int domainId) {
  // A domain that is already watched counts as success; no second set of callbacks or listeners is
  // installed.
  for (const auto& ref : m_watchedDomains) {
    if (ref.GetDomainId() == domainId) return true;
  }
  ParticipantRef ref = m_participantManager->GetParticipant(domainId);
  // Fails when the manager has no valid participant for the domain.
  if (!ref.IsValid() || !ref.HasParticipant()) return false;
  {
    // The domain is listed before any callback is installed, so IsWatchedLocked already reports it
    // when the first callback runs.
    std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
    m_watchedDomains.push_back(ref);
  }
  ref.SetParticipantMonitor([this](_dds_DomainParticipant* p, dds_ParticipantBuiltinTopicData const& data,
                                   unsigned long handle) { OnRemoteParticipantChanged(p, data, handle); });
  ref.SetPublicationMonitor([this](_dds_DomainParticipant* p, dds_PublicationBuiltinTopicData const& data,
                                   unsigned long handle) { OnRemotePublicationChanged(p, data, handle); });
  ref.SetSubscriptionMonitor([this](_dds_DomainParticipant* p, dds_SubscriptionBuiltinTopicData const& data,
                                    unsigned long handle) { OnRemoveSubscriptionChanged(p, data, handle); });
  ref.EnableDiscoveryCallbacks();
  // Listeners are attached last. Participant descriptions for participants that discovery has not
  // announced yet are parked by KeepPendingDescriptionLocked rather than lost.
  AttachListeners(ref);
  return true;
}

void Monitor::AttachListeners(ParticipantRef& ref) {
  std::array<_dds_DataReader*, kReaderCount> readers = LookUpReaders(ref);
  // Index i pairs readers[i] with kMonitoringReaders[i], because LookUpReaders keeps the table
  // order.
  for (size_t i = 0; i < kReaderCount; ++i) {
    _dds_DataReader* reader = readers[i];
    if (reader == nullptr) continue;
    const MonitoringReader& entry = kMonitoringReaders[i];
    // The context goes first, so that no notification finds the listener
    // without it. Nothing is taken here: the middleware notifies the new
    // listener of what was waiting from before, on its own thread, which
    // stays the one taker of the reader.
    dds_DataReader_set_listener_context(reader, this);
    // The listener is zero-initialized, so all of its callbacks except on_data_available are null;
    // the mask enables only that status.
    dds_DataReaderListener listener{};
    listener.on_data_available = entry.listener;
    dds_DataReader_set_listener(reader, &listener, dds_DATA_AVAILABLE_STATUS);
  }
}

void Monitor::DetachListeners(ParticipantRef& ref) {
  // The readers are looked up again by name; no reader pointers are kept between attach and
  // detach.
  for (_dds_DataReader* reader : LookUpReaders(ref)) {
    if (reader == nullptr) continue;
    // This clears the context before the listener, the reverse of AttachListeners.
    dds_DataReader_set_listener_context(reader, nullptr);
    dds_DataReader_set_listener(reader, nullptr, 0);
  }
}

// Returns false when this thread holds the entity lock or the domain is not watched. Otherwise it
// removes the callbacks and listeners, then every registry record, unconfirmed list entry and
// pending description that belongs to the domain.
bool Monitor::StopMonitoring(int domainId) {
  // Deleting the participant waits for its running listeners, which may wait
  // for the entity lock: under a read lock of this thread it would hang.
  if (!ENGINE_CHECK(!IsEntityLockHeldByCurrentThread(),
                    "StopMonitoring called while this thread holds the EntityReadLock")) {
    return false;
  }
  // A unique_lock, so the lock can be released before the locals are destroyed.
  std::unique_lock<std::recursive_mutex> lock(m_entityMutex);
  auto it = std::find_if(m_watchedDomains.begin(), m_watchedDomains.end(),
                         [domainId](ParticipantRef const& ref) { return ref.GetDomainId() == domainId; });
  if (it == m_watchedDomains.end()) return false;
  // Moving the handle into a local is what delays its destruction until after the unlock.
  ParticipantRef ref = std::move(*it);
  m_watchedDomains.erase(it);

  // A callback that is already running when the monitors are cleared waits for this lock. It then
  // finds the domain gone from m_watchedDomains and returns.
  ref.SetSubscriptionMonitor({});
  ref.SetPublicationMonitor({});
  ref.SetParticipantMonitor({});
  DetachListeners(ref);

  // Every record first seen in the domain goes: its participants, their
  // endpoints, and endpoints whose participant has no record.
  std::vector<std::shared_ptr<EntityInfo>> kept;
  // Records that stay keep their relative order in m_entities.
  std::vector<std::shared_ptr<EntityInfo>> dropped;
  kept.reserve(m_entities.size());
  for (auto& entity : m_entities) {
    // The domain comes from the index entry, because AddLocked stores it there for every record,
    // while endpoint records have no m_domainId set in this file.
    auto indexed = m_index.find(entity->m_guid);
    if (indexed != m_index.end() && indexed->second.domainId == domainId) {
      m_index.erase(indexed);
      dropped.push_back(std::move(entity));
    } else {
      kept.push_back(std::move(entity));
    }
  }
  m_entities = std::move(kept);
  // Unconfirmed lists hold only GUIDs, so any GUID whose record has just left the index is
  // removed. Lists left empty are erased.
  for (auto listed = m_unconfirmed.begin(); listed != m_unconfirmed.end();) {
    auto& guids = listed->second;
    guids.erase(
        std::remove_if(guids.begin(), guids.end(), [this](Guid const& guid) { return m_index.count(guid) == 0; }),
        guids.end());
    listed = guids.empty() ? m_unconfirmed.erase(listed) : std::next(listed);
  }
  // m_pendingOrder and m_pendingDescriptions are pruned together so that they stay in step.
  for (auto key = m_pendingOrder.begin(); key != m_pendingOrder.end();) {
    auto pending = m_pendingDescriptions.find(*key);
    if (pending != m_pendingDescriptions.end() && pending->second.domainId == domainId) {
      m_pendingDescriptions.erase(pending);
      key = m_pendingOrder.erase(key);
    } else {
      ++key;
    }
  }
  lock.unlock();
  // The records dropped here and the handle (possibly the participant, whose
  // deletion waits for callbacks in progress) go after the lock is released.
  return true;
}

// The ids are copied so that the caller can stop domains while it walks the result.
std::vector<int> Monitor::GetWatchedDomainIdList() const {
  std::vector<int> ids;
  ids.reserve(m_watchedDomains.size());
  for (const auto& ref : m_watchedDomains) ids.push_back(ref.GetDomainId());
  return ids;
}

// The caller must hold m_entityMutex.
bool Monitor::IsWatchedLocked(int domainId) const {
  for (const auto& ref : m_watchedDomains) {
    if (ref.GetDomainId() == domainId) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Registry

std::vector<std::shared_ptr<EntityInfo>> Monitor::GetEntityList() const {
  std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
  // The vector is copied under the lock. The records it points to are shared, and other threads
  // keep updating their fields.
  return m_entities;
}

std::shared_ptr<EntityInfo> Monitor::FindEntityByGuid(Guid const& guid) const {
  std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
  return FindLocked(guid);
}

// Returns -1 for a GUID that has no record.
int Monitor::GetEntityDomainId(Guid const& guid) const {
  std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
  auto it = m_index.find(guid);
  return it == m_index.end() ? -1 : it->second.domainId;
}

std::shared_ptr<EntityInfo> Monitor::FindLocked(Guid const& guid) const {
  auto it = m_index.find(guid);
  return it == m_index.end() ? nullptr : it->second.entity;
}

// The pointer is valid only while the entity lock is held and the record stays indexed.
EntityInfo* Monitor::FindRawLocked(Guid const& guid) const {
  auto it = m_index.find(guid);
  return it == m_index.end() ? nullptr : it->second.entity.get();
}

// Callers add only GUIDs that are not indexed yet: emplace would keep the old index entry while
// m_entities gained a second record. An unconfirmed endpoint is listed under its participant's
// GUID.
void Monitor::AddLocked(std::shared_ptr<EntityInfo> const& entity, int domainId, bool confirmed) {
  m_entities.push_back(entity);
  m_index.emplace(entity->m_guid, Indexed{entity, domainId, confirmed});
  if (!confirmed && entity->m_guid.entityId != 0) {
    m_unconfirmed[entity->m_guid.ParticipantGuid()].push_back(entity->m_guid);
  }
}

// Disposes the endpoints of the given participant that were created from descriptions and never
// announced by discovery.
void Monitor::DisposeUnconfirmedLocked(Guid const& participant) {
  // Only the participant's own list is looked at: a burst of disposals
  // does not walk the whole registry once per participant.
  const auto listed = m_unconfirmed.find(participant);
  if (listed == m_unconfirmed.end()) return;
  // The list is moved out and erased before any dispatch, so a watcher that looks the records up
  // again finds it already gone.
  const std::vector<Guid> candidates = std::move(listed->second);
  m_unconfirmed.erase(listed);
  std::vector<std::pair<Guid, bool>> disposed;  // Guid, writer
  for (Guid const& guid : candidates) {
    const auto found = m_index.find(guid);
    if (found == m_index.end()) continue;
    Indexed& indexed = found->second;
    if (indexed.confirmed) continue;
    // Records that are already disposed, such as user-defined endpoints created from a
    // description, are settled here but not reported a second time.
    indexed.confirmed = true;  // settled: nothing made up stays live
    if (indexed.entity->m_disposed) continue;
    indexed.entity->m_disposed = true;
    disposed.emplace_back(guid, dynamic_cast<WriterInfo*>(indexed.entity.get()) != nullptr);
  }
  // Sorting by GUID, then by the writer flag, gives the disposals a fixed order that does not
  // depend on the order of the list.
  std::sort(disposed.begin(), disposed.end());
  for (auto const& d : disposed) {
    // The disposing pointer is null because m_disposed was already set in the loop above.
    Dispatch(d.first, nullptr, d.second ? &IMonitorWatcher::OnDataWriterDisposed : &IMonitorWatcher::OnDataReaderDisposed);
  }
}

// Example: if the domain already holds kMaxPendingDescriptions entries, adding a new key evicts
// that domain's oldest entry; entries of other domains are untouched.
void Monitor::KeepPendingDescriptionLocked(Guid const& key, int domainId,
                                           DDSMonitoring_DomainParticipantDescription const& record) {
  // Expiry runs first, so stale entries do not count toward the per-domain limit.
  const auto now = m_clock();
  ExpirePendingDescriptionsLocked(now);
  // A new description for a key that is already parked replaces the old one and moves the key to
  // the back of the order, which restarts its age.
  auto existing = m_pendingDescriptions.find(key);
  if (existing != m_pendingDescriptions.end()) {
    m_pendingDescriptions.erase(existing);
    m_pendingOrder.remove(key);
  }
  size_t inDomain = 0;
  for (auto const& kv : m_pendingDescriptions) inDomain += kv.second.domainId == domainId ? 1 : 0;
  if (inDomain >= kMaxPendingDescriptions) {
    // The oldest of the domain goes.
    for (auto it = m_pendingOrder.begin(); it != m_pendingOrder.end(); ++it) {
      auto pending = m_pendingDescriptions.find(*it);
      if (pending != m_pendingDescriptions.end() && pending->second.domainId == domainId) {
        m_pendingDescriptions.erase(pending);
        m_pendingOrder.erase(it);
        break;
      }
    }
  }
  m_pendingDescriptions[key] = ParticipantDescription{domainId, record.process_id, ClampedPayload(record.user_data),
                                                      record.entity_factory.autoenable_created_entities, now};
  m_pendingOrder.push_back(key);
}

// m_pendingOrder runs oldest first, so the loop stops at the first entry that is still young.
// Example: an entry received at t0 has expired at t0 + kPendingDescriptionLifetime, because the
// check uses strict less-than. A key with no map entry is simply popped.
void Monitor::ExpirePendingDescriptionsLocked(std::chrono::steady_clock::time_point now) {
  while (!m_pendingOrder.empty()) {
    auto pending = m_pendingDescriptions.find(m_pendingOrder.front());
    if (pending != m_pendingDescriptions.end() && now - pending->second.received < kPendingDescriptionLifetime) break;
    if (pending != m_pendingDescriptions.end()) m_pendingDescriptions.erase(pending);
    m_pendingOrder.pop_front();
  }
}

// ---------------------------------------------------------------------------
// Discovery

void Monitor::OnRemoteParticipantChanged(_dds_DomainParticipant* participant,
                                         dds_ParticipantBuiltinTopicData const& data, unsigned long handle) {
  // One lock covers the whole callback, dispatch included, as the watcher contract requires for
  // discovery and disposal operations.
  std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
  const int domainId = dds_DomainParticipant_get_domain_id(participant);
  if (!IsWatchedLocked(domainId)) return;

  const Guid key = GuidOfPrefix(data.key.value);
  std::shared_ptr<ParticipantInfo> info;
  bool created = false;
  if (auto existing = FindLocked(key)) {
    info = std::dynamic_pointer_cast<ParticipantInfo>(existing);
    // A GUID indexed as something other than a participant is ignored.
    if (!info) return;
  } else {
    info = std::make_shared<ParticipantInfo>();
    info->m_domainId = domainId;
    info->m_guid = key;
    AddLocked(info, domainId, true);
    created = true;
    // Expiry runs before the lookup, so an aged description is never applied.
    ExpirePendingDescriptionsLocked(m_clock());
    auto pending = m_pendingDescriptions.find(key);
    if (pending != m_pendingDescriptions.end()) {
      // The parked description supplies only the user data and the autoenable flag; the rest of
      // the QoS stays zeroed.
      dds_DomainParticipantQos qos;
      std::memset(&qos, 0, sizeof qos);
      qos.user_data = pending->second.userData;
      qos.entity_factory.autoenable_created_entities = pending->second.autoenable;
      info->SetQos(qos);
      info->m_processId = pending->second.processId;
      m_pendingDescriptions.erase(pending);
      m_pendingOrder.remove(key);
    }
  }
  // The address is read when a handle first brings one.
  if (handle != 0 && info->m_ipAddress.IsZero()) info->m_ipAddress = AddressBehindHandle(handle);

  // Discovery carries only the user data: the rest of the QoS stays.
  dds_DomainParticipantQos qos;
  std::memset(&qos, 0, sizeof qos);
  // The copy starts from a zeroed struct, only user_data is replaced, and the local copy is
  // finalized after SetQos.
  dds_DomainParticipantQos_copy(&qos, &info->GetQos());
  qos.user_data = ClampedPayload(data.user_data);
  info->SetQos(qos);
  dds_DomainParticipantQos_finalize(&qos);
  // A participant that comes back after it was disposed is discovered again.
  const bool returned = !created && handle != 0 && info->m_disposed;
  info->m_disposed = false;

  // For handle 0, Dispatch sets m_disposed back to true before the disposal operation runs. A
  // participant first seen through its own disposal gets both operations, discovery first.
  Dispatch(key, created || returned ? &IMonitorWatcher::OnParticipantDiscovered : nullptr,
           handle == 0 ? &IMonitorWatcher::OnParticipantDisposed : nullptr, info.get());
  // Endpoints known only from what the participant described go with it.
  if (handle == 0) DisposeUnconfirmedLocked(key);
}

template <class Info, class Data>
void Monitor::OnRemoteEndpointChanged(_dds_DomainParticipant* participant, Data const& data, unsigned long handle,
                                      Operation discovered, Operation disposed) {
  std::lock_guard<std::recursive_mutex> lock(m_entityMutex);
  // A callback that was already running when its domain stopped being
  // watched adds nothing.
  if (!IsWatchedLocked(dds_DomainParticipant_get_domain_id(participant))) return;

  // The domain id is read a second time for the new record.
  const int domainId = dds_DomainParticipant_get_domain_id(participant);
  Guid key = GuidOfPrefix(data.participant_key.value);
  // The entity id is taken from the first element of the key.
  key.entityId = data.key.value[0];
  std::shared_ptr<Info> info;
  bool created = false;
  auto indexed = m_index.find(key);
  if (indexed != m_index.end()) {
    info = std::dynamic_pointer_cast<Info>(indexed->second.entity);
    if (!info) return;
    // Once confirmed, DisposeUnconfirmedLocked skips this record, even though its GUID may still
    // sit in an unconfirmed list.
    indexed->second.confirmed = true;
  } else {
    info = std::make_shared<Info>();
    info->m_guid = key;
    AddLocked(info, domainId, true);
    info->m_participantGuid = key.ParticipantGuid();
    // The record has no full QoS until a description sets m_fullQos.
    info->m_fullQos = false;
    created = true;
  }
  // A record that was disposed and is announced alive again (an endpoint
  // known so far only from its description, or one that comes back) is
  // discovered again: watchers that dropped it show it anew.
  const bool returned = !created && handle != 0 && info->m_disposed;
  info->SetTopicName(InlineName(data.topic_name));
  info->SetTypeName(InlineName(data.type_name));
  info->SetSedp(data);
  // For handle 0, Dispatch sets this back to true before the disposal operation runs.
  info->m_disposed = false;

  Dispatch(key, created || returned ? discovered : nullptr, handle == 0 ? disposed : nullptr, info.get());
}

void Monitor::OnRemotePublicationChanged(_dds_DomainParticipant* participant,
                                         dds_PublicationBuiltinTopicData const& data, unsigned long handle) {
  OnRemoteEndpointChanged<WriterInfo>(participant, data, handle, &IMonitorWatcher::OnDataWriterDiscovered,
                                      &IMonitorWatcher::OnDataWriterDisposed);
}

void Monitor::OnRemoveSubscriptionChanged(_dds_DomainParticipant* participant,
                                          dds_SubscriptionBuiltinTopicData const& data, unsigned long handle) {
  OnRemoteEndpointChanged<ReaderInfo>(participant, data, handle, &IMonitorWatcher::OnDataReaderDiscovered,
                                      &IMonitorWatcher::OnDataReaderDisposed);
}

// ---------------------------------------------------------------------------
// Monitoring topics

template <class T>
void Monitor::OnDataAvailable(_dds_DataReader* reader) {
  // Everything waiting, in batches: the domain is looked up once, the
  // registry locked once per batch, and the watchers told of the batch
  // together (not at all when none is subscribed): writer and reader
  // descriptions before the lock is released, other records after it.
  constexpr int32_t kBatch = 256;
  // The sequences are created once per notification, reused for every batch and deleted at the
  // end.
  dds_DataSeq* data = dds_DataSeq_create(kBatch);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(kBatch);
  // The domain is found through the reader's subscriber and its participant.
  const int domainId =
      dds_DomainParticipant_get_domain_id(dds_Subscriber_get_participant(dds_DataReader_get_subscriber(reader)));
  std::vector<Notice> notices;
  // Descriptions are published rarely: take until the reader is empty, so
  // that nothing stays behind until a notification that may never come.
  for (;;) {
    // Any return code other than OK ends the loop.
    if (dds_DataReader_take(reader, data, infos, kBatch, dds_ANY_SAMPLE_STATE, dds_ANY_VIEW_STATE,
                            dds_ANY_INSTANCE_STATE) != dds_RETCODE_OK) {
      break;
    }
    const uint32_t n = dds_DataSeq_length(data);
    // Read once per batch. When it is false, no notices are collected, but records are still
    // updated.
    const bool notify = HasWatchers();
    notices.clear();
    std::unique_lock<std::recursive_mutex> lock(m_entityMutex);
    for (uint32_t i = 0; i < n; ++i) {
      const void* sample = dds_DataSeq_get(data, i);
      const dds_SampleInfo* info = dds_SampleInfoSeq_get(infos, i);
      if (sample == nullptr || info == nullptr || !info->valid_data) continue;
      Notice notice;
      // ApplyLocked sets the GUID and returns the operation to report, or null when nothing should
      // be reported.
      notice.operation = ApplyLocked<T>(domainId, *static_cast<const T*>(sample), notice.guid);
      if (notify && notice.operation != nullptr) notices.push_back(notice);
    }
    // The condition is constant for T. Descriptions dispatch while the lock is held; statistics
    // and participant descriptions dispatch after the unlock and after the loan is returned.
    if (kDispatchUnderEntityLock<T>) DispatchAll(notices);
    lock.unlock();
    dds_DataReader_return_loan(reader, data, infos);
    if (!kDispatchUnderEntityLock<T>) DispatchAll(notices);
    // Only an empty take ends the loop; any non-empty batch leads to another take.
    if (n == 0) break;
  }
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
}

template <class T>
void Monitor::DataProcess(int domainId, T const& record) {
  // Follows the same path as one sample of OnDataAvailable, for a record the caller passes in.
  Notice notice;
  std::unique_lock<std::recursive_mutex> lock(m_entityMutex);
  notice.operation = ApplyLocked<T>(domainId, record, notice.guid);
  if (!kDispatchUnderEntityLock<T>) lock.unlock();
  if (notice.operation != nullptr) Dispatch(notice.guid, notice.operation);
}

template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DomainParticipantDescription const& record,
                                        Guid& key) {
  key = GuidOfPrefix(record.guid_prefix);
  auto* existing = FindRawLocked(key);
  if (existing == nullptr) {
    // Kept until discovery announces the participant: descriptions are not
    // published again.
    if (IsWatchedLocked(domainId)) KeepPendingDescriptionLocked(key, domainId, record);
    // A parked description is not reported until discovery creates the record.
    return nullptr;
  }
  auto* info = dynamic_cast<ParticipantInfo*>(existing);
  if (info == nullptr) return nullptr;
  // The whole QoS is replaced by one built from zero, holding only the user data and the
  // autoenable flag.
  dds_DomainParticipantQos qos;
  std::memset(&qos, 0, sizeof qos);
  qos.user_data = ClampedPayload(record.user_data);
  qos.entity_factory.autoenable_created_entities = record.entity_factory.autoenable_created_entities;
  info->SetQos(qos);
  info->m_processId = record.process_id;
  // Reported as a statistics update, so, per the watcher contract, it runs without the entity
  // lock.
  return &IMonitorWatcher::OnParticipantStatUpdated;
}

template <class Info, class Qos, class Record>
Monitor::Operation Monitor::ApplyEndpointDescriptionLocked(int domainId, Record const& record, size_t qosOffset,
                                                           Operation discovered, Operation qosChanged, Guid& key) {
  // The key comes from a raw copy of the record's GUID.
  key = GuidOf(&record.guid);
  Info* info = nullptr;
  bool created = false;
  if (auto* existing = FindRawLocked(key)) {
    info = dynamic_cast<Info*>(existing);
    if (info == nullptr) return nullptr;
  } else {
    // A description that arrives after its domain stopped being watched
    // adds nothing.
    if (!IsWatchedLocked(domainId)) return nullptr;
    auto fresh = std::make_shared<Info>();
    fresh->m_guid = key;
    // The record is added as unconfirmed and listed under its participant until discovery confirms
    // it.
    AddLocked(fresh, domainId, false);
    fresh->m_participantGuid = key.ParticipantGuid();
    // A user-defined endpoint counts as disposed until discovery announces
    // it; any endpoint of a participant that has gone is disposed (what it
    // described before it left may come after its departure).
    const auto* owner = dynamic_cast<const ParticipantInfo*>(FindRawLocked(key.ParticipantGuid()));
    // A record that does not meet either condition starts out live.
    if (key.IsUserDefined() || (owner != nullptr && owner->m_disposed)) fresh->m_disposed = true;
    info = fresh.get();
    created = true;
  }
  Qos qos;
  // The raw copy requires the record's qos member to have exactly the layout of Qos.
  std::memcpy(&qos, reinterpret_cast<const unsigned char*>(&record) + qosOffset, sizeof qos);
  info->m_fullQos = true;
  // Null strings leave the earlier names in place.
  if (record.topic_name != nullptr) info->SetActualTopicName(record.topic_name);
  if (record.type_name != nullptr) info->SetTypeName(record.type_name);
  if (record.meta_string != nullptr) info->SetMetaString(record.meta_string);
  info->SetQos(qos);
  // The first description of a record reports discovered, even when the record starts disposed;
  // later ones report a QoS change.
  return created ? discovered : qosChanged;
}

template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DataWriterDescription const& record, Guid& key) {
  // offsetof gives the start of the qos member inside the record.
  return ApplyEndpointDescriptionLocked<WriterInfo, dds_DataWriterQos>(
      domainId, record, offsetof(DDSMonitoring_DataWriterDescription, qos), &IMonitorWatcher::OnDataWriterDiscovered,
      &IMonitorWatcher::OnDataWriterQosChanged, key);
}

template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DataReaderDescription const& record, Guid& key) {
  return ApplyEndpointDescriptionLocked<ReaderInfo, dds_DataReaderQos>(
      domainId, record, offsetof(DDSMonitoring_DataReaderDescription, qos), &IMonitorWatcher::OnDataReaderDiscovered,
      &IMonitorWatcher::OnDataReaderQosChanged, key);
}

template <>
Monitor::Operation Monitor::ApplyLocked(int, DDSMonitoring_SimpleDataWriterEntityStatistics const& record, Guid& key) {
  // Statistics never create records: an unknown GUID, or one of another kind, yields no notice.
  key = GuidOf(&record.guid);
  auto* info = dynamic_cast<WriterInfo*>(FindRawLocked(key));
  if (info == nullptr) return nullptr;
  info->SetDuration(Microseconds(record.duration));
  info->SetSentSampleStats(record.sent_samples);
  info->SetSentUnicastStats(record.sent_unicast);
  info->SetSentMulticastStats(record.sent_multicast);
  info->SetSentShmemStats(record.sent_shmem);
  info->SetLivelinessLostStatus(StatusOf<CountAndChange>(record.liveliness_lost));
  info->SetOfferedDeadlineMissedStatus(StatusOf<CountAndChange>(record.offered_deadline_missed));
  info->SetOfferedIncompatibleQosStatus(
      StatusOf<OfferedIncompatibleQosStatusStatistics>(record.offered_incompatible_qos));
  info->SetPublicationMatchedStatusStatistics(StatusOf<PublicationMatchedStatusStatistics>(record.publication_matched));
  return &IMonitorWatcher::OnDataWriterStatUpdated;
}

template <>
Monitor::Operation Monitor::ApplyLocked(int, DDSMonitoring_SimpleDataReaderEntityStatistics const& record, Guid& key) {
  key = GuidOf(&record.guid);
  auto* info = dynamic_cast<ReaderInfo*>(FindRawLocked(key));
  if (info == nullptr) return nullptr;
  info->SetDuration(Microseconds(record.duration));
  info->SetRecvSampleStats(record.recv_samples);
  info->SetSentUnicastStats(record.sent_unicast);
  info->SetSentShmemStats(record.sent_shmem);
  info->SetSampleRejectedStatus(StatusOf<SampleRejectedStatus>(record.sample_rejected));
  info->SetLivelinessChangedStatus(StatusOf<LivelinessChangedStatus>(record.liveliness_changed));
  info->SetRequestedDeadlineMissedStatus(StatusOf<CountAndChange>(record.requested_deadline_missed));
  info->SetRequestedIncompatibleQosStatus(StatusOf<RequestedIncompatibleQosStatus>(record.requested_incompatible_qos));
  info->SetSampleLostStatus(StatusOf<SampleLostStatus>(record.sample_lost));
  info->SetSubscriptionMatchedStatus(StatusOf<SubscriptionMatchedStatus>(record.subscription_matched));
  return &IMonitorWatcher::OnDataReaderStatUpdated;
}

template <>
Monitor::Operation Monitor::ApplyLocked(int, DDSMonitoring_SimpleDomainParticipantEntityStatistics const& record,
                                        Guid& key) {
  // Participant statistics are keyed by GUID prefix, with entity id 0.
  key = GuidOfPrefix(record.guid_prefix);
  auto* info = dynamic_cast<ParticipantInfo*>(FindRawLocked(key));
  if (info == nullptr) return nullptr;
  info->SetDuration(Microseconds(record.duration));
  info->SetSentSampleStats(record.sent_samples);
  info->SetRecvSampleStats(record.recv_samples);
  info->SetSentUnicastStats(record.sent_unicast);
  info->SetSentMulticastStats(record.sent_multicast);
  info->SetSentShmemStats(record.sent_shmem);
  info->SetRecvUnicastStats(record.recv_unicast);
  info->SetRecvMulticastStats(record.recv_multicast);
  info->SetRecvShmemStats(record.recv_shmem);
  // CPU times are stored in nanoseconds, as Nanoseconds converts them.
  info->m_userCpuTime = Nanoseconds(record.user_cpu_time);
  info->m_userCpuTimeChange = Nanoseconds(record.user_cpu_time_change);
  info->m_kernelCpuTime = Nanoseconds(record.kernel_cpu_time);
  info->m_kernelCpuTimeChange = Nanoseconds(record.kernel_cpu_time_change);
  info->m_physicalMemoryBytes = record.physical_memory_bytes;
  info->m_totalMemoryBytes = record.total_memory_bytes;
  return &IMonitorWatcher::OnParticipantStatUpdated;
}

// The definitions live in this file, so each type that the listener table or callers use is
// instantiated here.
template void Monitor::OnDataAvailable<DDSMonitoring_DomainParticipantDescription>(_dds_DataReader*);
template void Monitor::OnDataAvailable<DDSMonitoring_DataWriterDescription>(_dds_DataReader*);
template void Monitor::OnDataAvailable<DDSMonitoring_DataReaderDescription>(_dds_DataReader*);
template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDomainParticipantEntityStatistics>(_dds_DataReader*);
template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDataWriterEntityStatistics>(_dds_DataReader*);
template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDataReaderEntityStatistics>(_dds_DataReader*);

// These let other files feed single records through DataProcess.
template void Monitor::DataProcess<DDSMonitoring_DomainParticipantDescription>(int, DDSMonitoring_DomainParticipantDescription const&);
template void Monitor::DataProcess<DDSMonitoring_DataWriterDescription>(int, DDSMonitoring_DataWriterDescription const&);
template void Monitor::DataProcess<DDSMonitoring_DataReaderDescription>(int, DDSMonitoring_DataReaderDescription const&);
template void Monitor::DataProcess<DDSMonitoring_SimpleDomainParticipantEntityStatistics>(int, DDSMonitoring_SimpleDomainParticipantEntityStatistics const&);
template void Monitor::DataProcess<DDSMonitoring_SimpleDataWriterEntityStatistics>(int, DDSMonitoring_SimpleDataWriterEntityStatistics const&);
template void Monitor::DataProcess<DDSMonitoring_SimpleDataReaderEntityStatistics>(int, DDSMonitoring_SimpleDataReaderEntityStatistics const&);


// ---------------------------------------------------------------------------
// Watchers and dispatch

void Monitor::Subscribe(IMonitorWatcher* watcher) {
  {
    // The add is queued under its own mutex rather than applied directly, so a watcher can call
    // Subscribe from inside a callback.
    std::lock_guard<std::mutex> lock(m_addsMutex);
    if (std::find(m_pendingAdds.begin(), m_pendingAdds.end(), watcher) == m_pendingAdds.end()) {
      m_pendingAdds.push_back(watcher);
    }
    // Set at once, so batches taken after this point start collecting notices.
    m_anyWatcher.store(true, std::memory_order_release);
  }
  // On the dispatching thread, m_dispatchMutex is already held and is not recursive; the queued
  // add takes effect at the next dispatch.
  if (m_dispatchingThread.load() == std::this_thread::get_id()) return;
  // If another thread is dispatching, the add is applied at the start of the next dispatch.
  if (m_dispatchMutex.try_lock()) {
    ApplyPendingRequests();
    m_dispatchMutex.unlock();
  }
}

void Monitor::Unsubscribe(IMonitorWatcher* watcher) {
  {
    std::lock_guard<std::mutex> lock(m_removesMutex);
    if (std::find(m_pendingRemoves.begin(), m_pendingRemoves.end(), watcher) == m_pendingRemoves.end()) {
      m_pendingRemoves.push_back(watcher);
    }
  }
  if (m_dispatchingThread.load() == std::this_thread::get_id()) return;
  // Blocks until any running dispatch ends. Once this returns on another thread, no later dispatch
  // calls the watcher; inside a callback, removal waits for the next dispatch.
  std::lock_guard<std::mutex> dispatch(m_dispatchMutex);
  ApplyPendingRequests();
}

// Adds are applied before removes, so a watcher that was both added and removed since the last
// apply ends up absent.
void Monitor::ApplyPendingRequests() {
  {
    std::lock_guard<std::mutex> lock(m_addsMutex);
    for (IMonitorWatcher* watcher : m_pendingAdds) {
      if (std::find(m_watchers.begin(), m_watchers.end(), watcher) == m_watchers.end()) m_watchers.push_back(watcher);
    }
    m_pendingAdds.clear();
  }
  {
    std::lock_guard<std::mutex> lock(m_removesMutex);
    for (IMonitorWatcher* watcher : m_pendingRemoves) {
      auto it = std::find(m_watchers.begin(), m_watchers.end(), watcher);
      if (it != m_watchers.end()) m_watchers.erase(it);
    }
    m_pendingRemoves.clear();
  }
  // The flag is recomputed under the adds mutex, so a Subscribe that queued an add meanwhile keeps
  // it true.
  std::lock_guard<std::mutex> lock(m_addsMutex);
  m_anyWatcher.store(!m_watchers.empty() || !m_pendingAdds.empty(), std::memory_order_release);
}

// Runs the first operation, then the second for every watcher. For a disposal, m_disposed is set
// before the second operation.
void Monitor::Dispatch(Guid const& guid, Operation first, Operation second, EntityInfo* disposing) {
  if (first == nullptr && second == nullptr) return;
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  // Records the dispatching thread, so that Subscribe and Unsubscribe called from callbacks do not
  // lock again. The destructor clears it on every exit.
  struct DispatchingThread {
    std::atomic<std::thread::id>& id;
    explicit DispatchingThread(std::atomic<std::thread::id>& i) : id(i) { id.store(std::this_thread::get_id()); }
    ~DispatchingThread() { id.store(std::thread::id()); }
  } dispatching(m_dispatchingThread);

  ApplyPendingRequests();
  if (first != nullptr) {
    for (IMonitorWatcher* watcher : m_watchers) (watcher->*first)(guid);
  }
  if (second != nullptr) {
    if (disposing != nullptr) disposing->m_disposed = true;
    for (IMonitorWatcher* watcher : m_watchers) (watcher->*second)(guid);
  }
}

// One lock and one application of pending requests cover the whole batch; notices go out in the
// order they were collected.
void Monitor::DispatchAll(std::vector<Notice> const& notices) {
  if (notices.empty()) return;
  std::lock_guard<std::mutex> lock(m_dispatchMutex);
  struct DispatchingThread {
    std::atomic<std::thread::id>& id;
    explicit DispatchingThread(std::atomic<std::thread::id>& i) : id(i) { id.store(std::this_thread::get_id()); }
    ~DispatchingThread() { id.store(std::thread::id()); }
  } dispatching(m_dispatchingThread);

  ApplyPendingRequests();
  for (Notice const& notice : notices) {
    for (IMonitorWatcher* watcher : m_watchers) (watcher->*notice.operation)(notice.guid);
  }
}
