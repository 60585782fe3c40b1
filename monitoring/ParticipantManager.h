#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <vaduzedi.h>

class ParticipantRef;

// The process-wide table of monitoring participants, one domain slot per
// domain id. It creates a domain's participant on first demand and routes
// the participant's three discovery callbacks to handlers that can be
// swapped at run time. Always owned by std::shared_ptr, made by GetInstance.
class ParticipantManager {
 public:
  using SubscriptionCallback =
      std::function<void(_dds_DomainParticipant*, dds_SubscriptionBuiltinTopicData const&, unsigned long)>;
  using PublicationCallback =
      std::function<void(_dds_DomainParticipant*, dds_PublicationBuiltinTopicData const&, unsigned long)>;
  using ParticipantCallback =
      std::function<void(_dds_DomainParticipant*, dds_ParticipantBuiltinTopicData const&, unsigned long)>;

  static constexpr int kLastDomainId = 232;    // highest domain id that can be requested
  static constexpr int kRefusedDomainId = 234; // domain id of a refused handle
  static constexpr int kSlotCount = 235;

  // User data of every monitoring participant (33 bytes, no terminating zero).
  static constexpr const char* kUserData = "name=monitor;namespace=/vaduzedi;";

  ParticipantManager();
  ~ParticipantManager();
  ParticipantManager(ParticipantManager const&) = delete;
  ParticipantManager& operator=(ParticipantManager const&) = delete;

  // The live manager, created on first demand.
  static std::shared_ptr<ParticipantManager> GetInstance();

  // A handle of the domain's participant, created when the slot has none; a
  // refused handle for a domain id outside 0 to 232.
  ParticipantRef GetParticipant(int domainId);

 private:
  friend class ParticipantRef;

  struct DomainSlot {
    // Written under the lock, read by middleware threads without it.
    std::atomic<_dds_DomainParticipant*> participant{nullptr};
    SubscriptionCallback subscriptionCallback;
    PublicationCallback publicationCallback;
    ParticipantCallback participantCallback;
    std::mutex lock;
    int32_t refCount = 0;  // handles counted against the participant; under the lock
    bool callbacksEnabled = false;  // listener context set on the participant; under the lock
  };

  template <class Callback, class Data>
  static void Trampoline(_dds_DomainParticipant* participant, Data const* data, dds_InstanceHandle_t handle,
                         Callback DomainSlot::*field);
  static void OnRemoteParticipantChanged(_dds_DomainParticipant* participant,
                                         const dds_ParticipantBuiltinTopicData* data, dds_InstanceHandle_t handle);
  static void OnRemotePublicationChanged(_dds_DomainParticipant* participant,
                                         const dds_PublicationBuiltinTopicData* data, dds_InstanceHandle_t handle);
  static void OnRemoteSubscriptionChanged(_dds_DomainParticipant* participant,
                                          const dds_SubscriptionBuiltinTopicData* data, dds_InstanceHandle_t handle);

  DomainSlot m_slots[kSlotCount];
  std::weak_ptr<ParticipantManager> m_self;

  static std::weak_ptr<ParticipantManager> s_instance;
  static std::mutex s_mutex;
};
