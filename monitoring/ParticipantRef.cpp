/*
 * A counted handle on one domain slot of the shared manager. Each handle that holds a participant
 * adds one to the slot's refCount, and the last release takes the participant out of the slot and
 * deletes it together with its contained entities. The other methods look up the slot's current
 * participant, mostly under the slot lock, and do nothing, or return null or 1, once it is gone.
 * Discovery handlers are swapped in through Install, and the middleware reaches them only after
 * EnableDiscoveryCallbacks has set the listener context.
 */
#include "ParticipantRef.h"

#include <stdexcept>
#include <utility>

// Counts only while the slot still has a participant; otherwise the handle keeps the manager but
// holds no count.
ParticipantRef::ParticipantRef(std::shared_ptr<ParticipantManager> const& manager, int domainId)
    : m_domainId(domainId), m_manager(manager) {
  Count();
}

// Takes over a count the caller (GetParticipant) has already added; a null participant means
// nothing is counted.
ParticipantRef::ParticipantRef(std::shared_ptr<ParticipantManager> manager, int domainId,
                               _dds_DomainParticipant* counted)
    : m_domainId(domainId), m_manager(std::move(manager)), m_counted(counted) {}

// A copy counts afresh against the slot's current participant, which may differ from the one other
// counted, or may be absent.
ParticipantRef::ParticipantRef(ParticipantRef const& other) : m_domainId(other.m_domainId), m_manager(other.m_manager) {
  Count();
}

// The count moves with the participant pointer; other is left uncounted and without a manager, so
// its destructor releases nothing.
ParticipantRef::ParticipantRef(ParticipantRef&& other) noexcept
    : m_domainId(other.m_domainId), m_manager(std::move(other.m_manager)), m_counted(other.m_counted) {
  other.m_counted = nullptr;
}

ParticipantRef& ParticipantRef::operator=(ParticipantRef const& other) {
  if (this != &other) {
    // Copying first means a throwing Count leaves *this unchanged; the move then releases the old
    // count.
    ParticipantRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ParticipantRef& ParticipantRef::operator=(ParticipantRef&& other) noexcept {
  if (this != &other) {
    // Releases this handle's count before taking over other's, which deletes this handle's
    // participant when that count was the last.
    Release();
    m_domainId = other.m_domainId;
    m_manager = std::move(other.m_manager);
    m_counted = other.m_counted;
    other.m_counted = nullptr;
  }
  return *this;
}

ParticipantRef::~ParticipantRef() { Release(); }

ParticipantManager::DomainSlot* ParticipantRef::Slot() const {
  // kRefusedDomainId (234) is below kSlotCount, so every domain id the manager hands out indexes
  // inside m_slots.
  if (!IsValid() || m_domainId < 0) return nullptr;
  return &m_manager->m_slots[m_domainId];
}

void ParticipantRef::Count() {
  ParticipantManager::DomainSlot* slot = Slot();
  if (slot == nullptr) return;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return;
  // A participant present in the slot implies at least one counted handle; a count of zero or less
  // breaks that rule and throws.
  if (slot->refCount <= 0) throw std::runtime_error("Invalid ref count");
  ++slot->refCount;
  m_counted = participant;
}

void ParticipantRef::Release() {
  if (m_counted != nullptr) {
    ParticipantManager::DomainSlot* slot = Slot();
    _dds_DomainParticipant* doomed = nullptr;
    {
      std::lock_guard<std::mutex> lock(slot->lock);
      // The last count empties the slot at once, so Trampoline and the other methods stop using
      // the participant before it is deleted, and the next GetParticipant creates a new one.
      if (--slot->refCount == 0) {
        doomed = slot->participant.exchange(nullptr);
      }
    }
    // Deleted outside the slot lock: the deletion waits for discovery
    // callbacks in progress, which take that lock to copy their handler.
    if (doomed != nullptr) {
      dds_DomainParticipant_delete_contained_entities(doomed);
      dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), doomed);
    }
    m_counted = nullptr;
  }
  // The manager reference is dropped even for an uncounted handle, which destroys the manager when
  // this handle held the last reference.
  m_manager.reset();
}

template <class Callback>
void ParticipantRef::Install(Callback ParticipantManager::DomainSlot::*field, Callback& callback) {
  ParticipantManager::DomainSlot* slot = Slot();
  // Without a participant nothing is installed, and the caller's argument keeps the new callback.
  if (slot == nullptr || slot->participant.load() == nullptr) return;
  std::lock_guard<std::mutex> lock(slot->lock);
  std::swap(slot->*field, callback);
  callback = nullptr;  // the previous callback goes while the lock is held
}

void ParticipantRef::SetParticipantMonitor(ParticipantCallback&& callback) {
  Install(&ParticipantManager::DomainSlot::participantCallback, callback);
}

void ParticipantRef::SetPublicationMonitor(PublicationCallback&& callback) {
  Install(&ParticipantManager::DomainSlot::publicationCallback, callback);
}

void ParticipantRef::SetSubscriptionMonitor(SubscriptionCallback&& callback) {
  Install(&ParticipantManager::DomainSlot::subscriptionCallback, callback);
}

void ParticipantRef::EnableDiscoveryCallbacks() {
  ParticipantManager::DomainSlot* slot = Slot();
  if (slot == nullptr) return;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return;
  // Trampoline reads this context to find the slot; from here on, discovery events reach the
  // installed handlers.
  dds_DomainParticipant_set_listener_context(participant, slot);
  slot->callbacksEnabled = true;
}

_dds_DataReader* ParticipantRef::GetBuiltinReader(std::string const& topicName) const {
  ParticipantManager::DomainSlot* slot = Slot();
  // Reads the participant without taking the slot lock.
  _dds_DomainParticipant* participant = slot ? slot->participant.load() : nullptr;
  if (participant == nullptr) return nullptr;
  _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(participant);
  if (builtin == nullptr) return nullptr;
  return dds_Subscriber_get_contained_datareader_by_name(builtin, topicName.c_str());
}

_dds_Subscriber* ParticipantRef::CreateSubscriber(dds_SubscriberQos const& qos) {
  ParticipantManager::DomainSlot* slot = Slot();
  if (slot == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return nullptr;
  // The subscriber is created without a listener (null listener, zero mask).
  return dds_DomainParticipant_create_subscriber(participant, &qos, nullptr, 0);
}

int ParticipantRef::RegisterType(std::string const& typeName, _dds_TypeSupport* typeSupport) {
  ParticipantManager::DomainSlot* slot = Slot();
  // Returns 1 when there is no participant; otherwise passes on the middleware's own result.
  if (slot == nullptr) return 1;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return 1;
  return dds_TypeSupport_register_type(typeSupport, participant, typeName.c_str());
}

dds_Topic* ParticipantRef::CreateTopic(std::string const& topicName, std::string const& typeName) {
  ParticipantManager::DomainSlot* slot = Slot();
  if (slot == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return nullptr;
  // Uses the default topic QoS and no listener.
  return dds_DomainParticipant_create_topic(participant, topicName.c_str(), typeName.c_str(), dds_TOPIC_QOS_DEFAULT,
                                            nullptr, 0);
}

void ParticipantRef::DeleteSubscriber(_dds_Subscriber* subscriber) {
  ParticipantManager::DomainSlot* slot = Slot();
  if (slot == nullptr) return;
  std::lock_guard<std::mutex> lock(slot->lock);
  _dds_DomainParticipant* participant = slot->participant.load();
  if (participant == nullptr) return;
  dds_DomainParticipant_delete_subscriber(participant, subscriber);
}
