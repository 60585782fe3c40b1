#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <vaduzedi.h>

#include "EntityInfo.h"
#include "EntityReadLock.h"
#include "Guid.h"
#include "IMonitorWatcher.h"
#include "ParticipantInfo.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

// The engine's singleton. For each watched domain it takes the domain's
// monitoring participant, installs the discovery callbacks and listens to
// the six monitoring readers; from both it keeps the entity registry (one
// record per entity, in creation order) and tells the subscribed watchers of
// every change.
//
// Threads: StartMonitoring, StopMonitoring and GetWatchedDomainIdList on the
// GUI thread; GetEntityList, FindEntityByGuid, LockEntities, Subscribe and
// Unsubscribe on any thread; the discovery callbacks and OnDataAvailable on
// middleware threads.
//
// Reading records: the records handed out are shared with middleware threads,
// which write their fields under the entity lock. Code on any other thread
// reads a record's fields (names, QoS, meta string, partitions, flags,
// statistics) while it holds the EntityReadLock that LockEntities returns:
//
//     auto lock = monitor.LockEntities();
//     if (auto w = std::dynamic_pointer_cast<WriterInfo>(monitor.FindEntityByGuid(guid)))
//       show(w->GetTopicName(), w->GetQos());
//
// The lock must not be held across anything that waits for another thread
// that may need it (a modal dialog, an event loop, a join), nor across
// StopMonitoring or the Monitor's destruction: deleting a participant waits
// for its running listeners, which may wait for this lock. StopMonitoring
// checks it: under a read lock of the calling thread it fails an engine check
// and returns false instead of hanging.
class Monitor {
 public:
  Monitor();
  ~Monitor();
  Monitor(Monitor const&) = delete;
  Monitor& operator=(Monitor const&) = delete;

  static bool Initialize();
  static void Finalize();
  static Monitor& GetInstance();

  // Starts watching a domain: true when it is watched afterwards; false when
  // the domain id is refused (outside 0 to 232) or the middleware refused to
  // create its participant (nothing is changed; a later call tries again).
  bool StartMonitoring(int domainId);
  // Stops watching a domain and drops its participants and their endpoints
  // from the registry; false when the domain was not watched. Calls no
  // watcher. Called by a thread that holds an EntityReadLock it fails an
  // engine check (EngineAssert.h) and returns false, changing nothing.
  bool StopMonitoring(int domainId);

  // Snapshot of the registry (shared records) in registry order.
  std::vector<std::shared_ptr<EntityInfo>> GetEntityList() const;
  // The record of that Guid, or an empty pointer.
  std::shared_ptr<EntityInfo> FindEntityByGuid(Guid const& guid) const;
  // The domain in which the record of that Guid was first seen (an
  // endpoint's own domain, which need not be its participant's), or -1 when
  // the registry has no such record.
  int GetEntityDomainId(Guid const& guid) const;
  // The watched domain ids in start order (GUI thread).
  std::vector<int> GetWatchedDomainIdList() const;
  // Holds the entity lock for reading record fields; see above.
  EntityReadLock LockEntities() const { return EntityReadLock(m_entityMutex); }
  // True while the calling thread holds an EntityReadLock of this Monitor.
  bool IsEntityLockHeldByCurrentThread() const { return EntityReadLock::IsHeldByCurrentThread(m_entityMutex); }

  // The clock by which kept descriptions expire (steady_clock::now unless a
  // test sets another).
  void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { m_clock = std::move(clock); }

  void Subscribe(IMonitorWatcher* watcher);
  void Unsubscribe(IMonitorWatcher* watcher);

  // Discovery callbacks (middleware threads). The third argument is the
  // middleware's instance handle, 0 when the entity has gone.
  void OnRemoteParticipantChanged(_dds_DomainParticipant* participant, dds_ParticipantBuiltinTopicData const& data,
                                  unsigned long handle);
  void OnRemotePublicationChanged(_dds_DomainParticipant* participant, dds_PublicationBuiltinTopicData const& data,
                                  unsigned long handle);
  void OnRemoveSubscriptionChanged(_dds_DomainParticipant* participant, dds_SubscriptionBuiltinTopicData const& data,
                                   unsigned long handle);

  // Monitoring-topic handlers. OnDataAvailable takes every waiting sample of
  // the reader in batches, applies the valid ones to the registry under one
  // lock per batch and then tells the watchers (when any is subscribed);
  // DataProcess applies one record and tells the watchers. Writer and reader
  // descriptions tell their watchers before the entity lock is released;
  // participant descriptions and statistics after it. Instantiated for the
  // six DDSMonitoring_* record types.
  template <class T>
  void OnDataAvailable(_dds_DataReader* reader);
  template <class T>
  void DataProcess(int domainId, T const& record);

 private:
  using Operation = void (IMonitorWatcher::*)(Guid const&);
  // One watcher call owed after a batch.
  struct Notice {
    Guid guid;
    Operation operation = nullptr;
  };

  // Applies a monitoring record to the registry (entity lock held): the
  // record's Guid in `key`, and the watcher call owed, if any.
  template <class T>
  Operation ApplyLocked(int domainId, T const& record, Guid& key);
  template <class Info, class Qos, class Record>
  Operation ApplyEndpointDescriptionLocked(int domainId, Record const& record, size_t qosOffset, Operation discovered,
                                           Operation qosChanged, Guid& key);
  // True when a watcher is subscribed (or about to be).
  bool HasWatchers() const { return m_anyWatcher.load(std::memory_order_acquire); }
  // Makes the calls of a batch, under one dispatch lock.
  void DispatchAll(std::vector<Notice> const& notices);
  EntityInfo* FindRawLocked(Guid const& guid) const;

  void ApplyPendingRequests();
  // Calls `first` (if any) and then `second` (if any) on every watcher;
  // `disposing`, when given, gets m_disposed set just before `second`.
  void Dispatch(Guid const& guid, Operation first, Operation second = nullptr, EntityInfo* disposing = nullptr);
  std::shared_ptr<EntityInfo> FindLocked(Guid const& guid) const;
  // Appends a record first seen in that domain; `confirmed` when discovery
  // announced it (an endpoint made from its description is not, until then).
  void AddLocked(std::shared_ptr<EntityInfo> const& entity, int domainId, bool confirmed);
  // Disposes the endpoints of a participant that discovery never confirmed
  // (the participant has gone, and with it whatever it described).
  void DisposeUnconfirmedLocked(Guid const& participant);
  void KeepPendingDescriptionLocked(Guid const& key, int domainId, DDSMonitoring_DomainParticipantDescription const& record);
  void ExpirePendingDescriptionsLocked(std::chrono::steady_clock::time_point now);
  bool IsWatchedLocked(int domainId) const;
  template <class Info, class Data>
  void OnRemoteEndpointChanged(_dds_DomainParticipant* participant, Data const& data, unsigned long handle,
                               Operation discovered, Operation disposed);
  void AttachListeners(ParticipantRef& ref);
  void DetachListeners(ParticipantRef& ref);

  // Locks, and the one order in which they nest:
  //
  //   m_entityMutex  ->  m_dispatchMutex  ->  m_addsMutex or m_removesMutex
  //
  // A thread that holds the dispatch lock never waits for the entity lock.
  // Discovery callbacks and the handling of writer and reader descriptions
  // (batches included) hold the entity lock from the look-up to the end of
  // their watcher calls; participant descriptions and statistics are applied
  // under the entity lock, which they release before they dispatch, so their
  // watcher calls run under the dispatch lock alone and must not take the
  // entity lock. StartMonitoring and StopMonitoring take the entity lock and
  // never the dispatch lock; the two pending locks are never held together.
  // A domain slot's lock (ParticipantManager) may be taken under the entity
  // lock, never the other way round.

  // Watchers and dispatch.
  std::vector<IMonitorWatcher*> m_watchers;
  std::vector<IMonitorWatcher*> m_pendingAdds;
  std::vector<IMonitorWatcher*> m_pendingRemoves;
  std::mutex m_dispatchMutex;
  std::mutex m_addsMutex;
  std::mutex m_removesMutex;
  std::atomic<std::thread::id> m_dispatchingThread{};
  std::atomic<bool> m_anyWatcher{false};

  std::shared_ptr<ParticipantManager> m_participantManager;
  std::vector<ParticipantRef> m_watchedDomains;
  mutable std::recursive_mutex m_entityMutex;
  std::vector<std::shared_ptr<EntityInfo>> m_entities;
  // Index of m_entities by Guid, kept beside the list, with what the list
  // does not say: the domain in which each record was first seen, and
  // whether discovery confirmed it.
  struct Indexed {
    std::shared_ptr<EntityInfo> entity;
    int domainId;
    bool confirmed;
  };
  std::unordered_map<Guid, Indexed> m_index;
  // The endpoints each participant described before discovery confirmed
  // them, by participant (confirmed ones are skipped when it goes).
  std::unordered_map<Guid, std::vector<Guid>> m_unconfirmed;

  // The last description of each participant that discovery has not
  // announced yet, applied when its record is created. At most
  // kMaxPendingDescriptions per domain (the oldest go), each kept for
  // kPendingDescriptionLifetime.
  struct ParticipantDescription {
    int domainId;
    uint32_t processId;
    dds_UserDataQosPolicy userData;
    bool autoenable;
    std::chrono::steady_clock::time_point received;
  };
  static constexpr size_t kMaxPendingDescriptions = dds_MONITORING_MAX_PENDING_DESCRIPTIONS;
  static constexpr std::chrono::seconds kPendingDescriptionLifetime{dds_MONITORING_PENDING_LIFETIME_SEC};
  std::map<Guid, ParticipantDescription> m_pendingDescriptions;
  // Keys of m_pendingDescriptions, oldest first.
  std::list<Guid> m_pendingOrder;
  std::function<std::chrono::steady_clock::time_point()> m_clock = &std::chrono::steady_clock::now;

  static std::unique_ptr<Monitor> s_instance;
};

template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DomainParticipantDescription const& record, Guid& key);
template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DataWriterDescription const& record, Guid& key);
template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_DataReaderDescription const& record, Guid& key);
template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_SimpleDomainParticipantEntityStatistics const& record, Guid& key);
template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_SimpleDataWriterEntityStatistics const& record, Guid& key);
template <>
Monitor::Operation Monitor::ApplyLocked(int domainId, DDSMonitoring_SimpleDataReaderEntityStatistics const& record, Guid& key);

extern template void Monitor::OnDataAvailable<DDSMonitoring_DomainParticipantDescription>(_dds_DataReader*);
extern template void Monitor::OnDataAvailable<DDSMonitoring_DataWriterDescription>(_dds_DataReader*);
extern template void Monitor::OnDataAvailable<DDSMonitoring_DataReaderDescription>(_dds_DataReader*);
extern template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDomainParticipantEntityStatistics>(_dds_DataReader*);
extern template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDataWriterEntityStatistics>(_dds_DataReader*);
extern template void Monitor::OnDataAvailable<DDSMonitoring_SimpleDataReaderEntityStatistics>(_dds_DataReader*);
extern template void Monitor::DataProcess<DDSMonitoring_DomainParticipantDescription>(int, DDSMonitoring_DomainParticipantDescription const&);
extern template void Monitor::DataProcess<DDSMonitoring_DataWriterDescription>(int, DDSMonitoring_DataWriterDescription const&);
extern template void Monitor::DataProcess<DDSMonitoring_DataReaderDescription>(int, DDSMonitoring_DataReaderDescription const&);
extern template void Monitor::DataProcess<DDSMonitoring_SimpleDomainParticipantEntityStatistics>(int, DDSMonitoring_SimpleDomainParticipantEntityStatistics const&);
extern template void Monitor::DataProcess<DDSMonitoring_SimpleDataWriterEntityStatistics>(int, DDSMonitoring_SimpleDataWriterEntityStatistics const&);
extern template void Monitor::DataProcess<DDSMonitoring_SimpleDataReaderEntityStatistics>(int, DDSMonitoring_SimpleDataReaderEntityStatistics const&);
