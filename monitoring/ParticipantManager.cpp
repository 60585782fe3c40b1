/*
 * Creates each domain's monitoring participant on demand under that domain's slot lock, counts the
 * handles it gives out, and forwards the middleware's three discovery callbacks to whatever
 * handler the slot holds at that moment. GetInstance hands out one shared manager at a time, and
 * GetParticipant turns m_self into a shared pointer so each handle keeps the manager alive.
 * Trampoline drops events while a participant's listener context is null;
 * ParticipantRef::EnableDiscoveryCallbacks sets it to the slot.
 */
#include "ParticipantManager.h"

#include <cstring>

#include "ParticipantRef.h"

std::weak_ptr<ParticipantManager> ParticipantManager::s_instance;
std::mutex ParticipantManager::s_mutex;

ParticipantManager::ParticipantManager() = default;

// Drops every slot's handlers, from the last slot down to the first, without taking the slot
// locks.
ParticipantManager::~ParticipantManager() {
  for (int i = kSlotCount - 1; i >= 0; --i) {
    m_slots[i].participantCallback = nullptr;
    m_slots[i].publicationCallback = nullptr;
    m_slots[i].subscriptionCallback = nullptr;
  }
}

std::shared_ptr<ParticipantManager> ParticipantManager::GetInstance() {
  // The weak pointer is read under the lock too: a std::weak_ptr object is
  // not safe to read while another thread assigns it.
  std::lock_guard<std::mutex> lock(s_mutex);
  // Once every shared owner is gone the weak pointer has expired, and the next call builds a fresh
  // manager with empty slots.
  if (auto manager = s_instance.lock()) return manager;
  auto manager = std::make_shared<ParticipantManager>();
  // Set before the manager is published, so GetParticipant called on it can always rebuild a
  // shared pointer from m_self.
  manager->m_self = manager;
  s_instance = manager;
  return manager;
}

ParticipantRef ParticipantManager::GetParticipant(int domainId) {
  // The refused handle has no manager, so it counts nothing; 234 still lies inside the 235 slots.
  if (domainId < 0 || domainId > kLastDomainId) return ParticipantRef(nullptr, kRefusedDomainId);
  std::shared_ptr<ParticipantManager> self(m_self);  // throws std::bad_weak_ptr when not made by GetInstance

  DomainSlot& slot = m_slots[domainId];
  std::lock_guard<std::mutex> lock(slot.lock);
  _dds_DomainParticipant* participant = slot.participant.load();
  if (participant == nullptr) {
    dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
    dds_DomainParticipantQos qos;
    std::memset(&qos, 0, sizeof qos);
    // The QoS starts zeroed so that copy finds no stale buffers, and it is finalized after the
    // creation attempt whether or not that succeeds.
    dds_DomainParticipantQos_copy(&qos, dds_PARTICIPANT_QOS_DEFAULT);
    const size_t userDataSize = std::strlen(kUserData);
    std::memset(qos.user_data.value, 0, sizeof qos.user_data.value);
    // Copies the terminating zero too (34 bytes), while the stored size of 33 leaves it out.
    std::memcpy(qos.user_data.value, kUserData, userDataSize + 1);
    qos.user_data.size = static_cast<uint32_t>(userDataSize);
    qos.entity_factory.autoenable_created_entities = true;

    // Installs the three static functions below as participant listeners by property name; the
    // null pair ends the list.
    const dds_Property properties[] = {
        {"dcps.participant.listener.on_remote_participant_changed",
         reinterpret_cast<dds_Function>(&ParticipantManager::OnRemoteParticipantChanged)},
        {"dcps.participant.listener.on_remote_publication_changed",
         reinterpret_cast<dds_Function>(&ParticipantManager::OnRemotePublicationChanged)},
        {"dcps.participant.listener.on_remote_subscription_changed",
         reinterpret_cast<dds_Function>(&ParticipantManager::OnRemoteSubscriptionChanged)},
        {nullptr, nullptr},
    };
    participant = dds_DomainParticipantFactory_create_participant_w_props(factory, domainId, &qos, nullptr, 0,
                                                                          properties);
    dds_DomainParticipantQos_finalize(&qos);
    if (participant == nullptr) {
      // Not reported here: the handle is inert and the next request tries again.
      return ParticipantRef(self, domainId, nullptr);
    }
    // Stored under the slot lock; Trampoline and GetBuiltinReader load it without taking that
    // lock.
    slot.participant.store(participant);
    // Callbacks installed for an earlier participant of the domain are gone.
    slot.participantCallback = nullptr;
    slot.publicationCallback = nullptr;
    slot.subscriptionCallback = nullptr;
    // The listener context is set once the callbacks are installed
    // (ParticipantRef::EnableDiscoveryCallbacks).
    slot.callbacksEnabled = false;
  }
  // The handle is built with the participant marked as already counted, so its constructor does
  // not count again; each successful call adds exactly one.
  ++slot.refCount;
  return ParticipantRef(self, domainId, participant);
}

template <class Callback, class Data>
void ParticipantManager::Trampoline(_dds_DomainParticipant* participant, Data const* data,
                                    dds_InstanceHandle_t handle, Callback DomainSlot::*field) {
  auto* slot = static_cast<DomainSlot*>(dds_DomainParticipant_get_listener_context(participant));
  // Drops events that come before the listener context is set, events without data, and events
  // from a participant no longer in the slot (one being deleted or replaced).
  if (slot == nullptr || data == nullptr || slot->participant.load() != participant) return;
  Callback callback;
  {
    std::lock_guard<std::mutex> lock(slot->lock);
    // Copied under the lock so Install can swap the slot's handler in the meantime. The call runs
    // after the lock is released, because a handler may take the Monitor's entity lock, which must
    // never be taken under a slot lock.
    callback = slot->*field;
  }
  if (callback) callback(participant, *data, static_cast<unsigned long>(handle));
}

void ParticipantManager::OnRemoteParticipantChanged(_dds_DomainParticipant* participant,
                                                    const dds_ParticipantBuiltinTopicData* data,
                                                    dds_InstanceHandle_t handle) {
  Trampoline(participant, data, handle, &DomainSlot::participantCallback);
}

void ParticipantManager::OnRemotePublicationChanged(_dds_DomainParticipant* participant,
                                                    const dds_PublicationBuiltinTopicData* data,
                                                    dds_InstanceHandle_t handle) {
  Trampoline(participant, data, handle, &DomainSlot::publicationCallback);
}

void ParticipantManager::OnRemoteSubscriptionChanged(_dds_DomainParticipant* participant,
                                                     const dds_SubscriptionBuiltinTopicData* data,
                                                     dds_InstanceHandle_t handle) {
  Trampoline(participant, data, handle, &DomainSlot::subscriptionCallback);
}
