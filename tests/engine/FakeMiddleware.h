#pragma once

// A test double of the middleware: implements the C API functions the
// engine calls, records the calls, and lets a test fire discovery callbacks
// and data-available listeners from threads of its choosing, with samples
// that it queues itself.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <vaduzedi.h>

namespace fake {

// Forgets the call log, failure settings and hooks (entities stay).
void Reset();
std::vector<std::string> Log();
// Log entries that start with `prefix`, in order.
std::vector<std::string> LogWith(std::string const& prefix);
void ClearLog();

// Participant creation fails while set.
void SetFailCreateParticipant(bool fail);
// Builtin readers with these names are missing from participants created
// afterwards.
void SetMissingReaders(std::vector<std::string> const& names);

// Participants created and deleted so far.
int CreatedParticipants();
int DeletedParticipants();
// The live participant of a domain, or null.
_dds_DomainParticipant* ParticipantOf(int domainId);
bool IsDeleted(_dds_DomainParticipant* participant);
// The user data passed at the participant's creation.
dds_UserDataQosPolicy CreationUserData(_dds_DomainParticipant* participant);
bool CreationAutoenable(_dds_DomainParticipant* participant);
_dds_DataReader* BuiltinReader(_dds_DomainParticipant* participant, std::string const& name);

// Calls a discovery callback installed at creation, as the middleware's
// thread would (the participant's deletion waits for it).
void FireParticipant(_dds_DomainParticipant* p, dds_ParticipantBuiltinTopicData const& data, uint64_t handle);
void FirePublication(_dds_DomainParticipant* p, dds_PublicationBuiltinTopicData const& data, uint64_t handle);
void FireSubscription(_dds_DomainParticipant* p, dds_SubscriptionBuiltinTopicData const& data, uint64_t handle);

// Queues a sample (its bytes as given) on a reader; `valid` is its info's
// valid-data flag.
void PushSample(_dds_DataReader* reader, const void* bytes, size_t size, bool valid = true);
template <class T>
void Push(_dds_DataReader* reader, T const& record, bool valid = true) {
  PushSample(reader, &record, sizeof record, valid);
}
size_t QueuedSamples(_dds_DataReader* reader);
// The next `count` takes of the reader fail with an error.
void FailTakes(_dds_DataReader* reader, int count);
// Calls the reader's data-available listener, if one is set. The call counts
// as in flight: the deletion of the reader's participant waits for it.
void Notify(_dds_DataReader* reader);
bool HasListener(_dds_DataReader* reader);
void* ListenerContext(_dds_DataReader* reader);

// Calls of the QoS copy and finalise functions so far.
struct QosCalls {
  int participantCopies, participantFinalizes;
  int writerCopies, writerFinalizes;
  int readerCopies, readerFinalizes;
};
QosCalls GetQosCalls();

// Hooks: called inside dds_DomainParticipant_get_listener_context and at the
// start of dds_DomainParticipantFactory_delete_participant.
void SetGetParticipantContextHook(std::function<void(_dds_DomainParticipant*)> hook);
void SetDeleteParticipantHook(std::function<void(_dds_DomainParticipant*)> hook);
// Hook called at the start of dds_DataReader_set_listener_context, before the
// context changes.
void SetReaderContextHook(std::function<void(_dds_DataReader*, void*)> hook);

// Zero-filled raw buffer of a record, written at byte offsets, so that
// tests place values at the documented offsets independently of the
// record's declaration.
template <class T>
struct RawRecord {
  alignas(8) unsigned char bytes[sizeof(T)] = {};
  template <class V>
  void Put(size_t offset, V const& value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
  T const& Get() const { return *reinterpret_cast<const T*>(bytes); }
};

}  // namespace fake
