#pragma once

#include <memory>
#include <string>

#include <vaduzedi.h>

#include "ParticipantManager.h"

// Counted handle of one domain's monitoring participant. The participant
// lives while at least one handle counted against it exists; the release of
// the last one deletes it with everything it contains.
//
// A handle counts itself when its domain slot holds a participant at the
// moment it is made, and uncounts only what it counted. A refused handle
// (domain id outside 0 to 232) carries domain id 234 and no manager. A valid
// handle whose participant the middleware refused to create is inert: its
// operations do nothing and return null or 1.
class ParticipantRef {
 public:
  using ParticipantCallback = ParticipantManager::ParticipantCallback;
  using PublicationCallback = ParticipantManager::PublicationCallback;
  using SubscriptionCallback = ParticipantManager::SubscriptionCallback;

  ParticipantRef(std::shared_ptr<ParticipantManager> const& manager, int domainId);
  // Throws std::runtime_error("Invalid ref count") when the participant the
  // other handle counted against has no count left (a broken invariant).
  ParticipantRef(ParticipantRef const& other);
  ParticipantRef(ParticipantRef&& other) noexcept;
  ParticipantRef& operator=(ParticipantRef const& other);
  ParticipantRef& operator=(ParticipantRef&& other) noexcept;
  ~ParticipantRef();

  // Holds a manager and a domain id of 0 to 232.
  bool IsValid() const { return m_manager != nullptr && m_domainId <= ParticipantManager::kLastDomainId; }
  // The handle counted against a participant (the middleware created it).
  bool HasParticipant() const { return m_counted != nullptr; }
  int GetDomainId() const { return m_domainId; }

  // Install a discovery callback of the handle's domain; an empty function
  // removes it. On an inert handle nothing is installed and the argument
  // keeps its function.
  void SetParticipantMonitor(ParticipantCallback&& callback);
  void SetPublicationMonitor(PublicationCallback&& callback);
  void SetSubscriptionMonitor(SubscriptionCallback&& callback);
  // Lets the middleware deliver discovery callbacks to the domain's slot.
  // The middleware holds back what it learns until then, so a domain whose
  // entities are discovered at once loses none of them to callbacks not yet
  // installed. Called again (a domain watched again while another handle
  // kept its participant), it makes the middleware announce every entity it
  // knows and deliver the descriptions again, as at first. Nothing on an
  // inert handle.
  void EnableDiscoveryCallbacks();

  // The reader of that name in the participant's builtin subscriber, or null.
  _dds_DataReader* GetBuiltinReader(std::string const& topicName) const;
  _dds_Subscriber* CreateSubscriber(dds_SubscriberQos const& qos);
  // 0 on success, 1 when there is no participant, else the middleware's code.
  int RegisterType(std::string const& typeName, _dds_TypeSupport* typeSupport);
  dds_Topic* CreateTopic(std::string const& topicName, std::string const& typeName);
  void DeleteSubscriber(_dds_Subscriber* subscriber);

 private:
  friend class ParticipantManager;
  // A handle that adopts a count its manager already took for it.
  ParticipantRef(std::shared_ptr<ParticipantManager> manager, int domainId, _dds_DomainParticipant* counted);
  ParticipantManager::DomainSlot* Slot() const;
  template <class Callback>
  void Install(Callback ParticipantManager::DomainSlot::*field, Callback& callback);
  void Count();
  void Release();

  int m_domainId;
  std::shared_ptr<ParticipantManager> m_manager;
  // The participant this handle counted against, null when uncounted.
  _dds_DomainParticipant* m_counted = nullptr;
};
