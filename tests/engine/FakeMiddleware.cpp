/*
 * Stands in for the middleware's C API inside the test process: participants carry a builtin
 * subscriber with builtin readers, readers keep a listener, a queue of copied samples and a list
 * of open loans, and calls are logged as text in one shared State. The fake:: functions let tests
 * drive that world: they push samples, notify listeners, fire discovery callbacks, make creation
 * or takes fail, and hook into context and deletion calls. Callbacks and participant deletion
 * share a handshake on each participant's inflight count and deleted flag, so a deletion waits for
 * callbacks already running and none starts after it. Participants and topics are never freed
 * during the run, so pointers handed out stay valid after deletion.
 */
#include "FakeMiddleware.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

struct _dds_DataReader {
  struct Sample {
    // Storing whole uint64_t words gives the copy 8-byte alignment, so the listener can read it as
    // the record type; a 20-byte record takes 3 words.
    std::vector<uint64_t> storage;  // 8-byte aligned copy of the record
    bool valid;
  };
  std::string name;
  // Lets Notify reach the participant for the deletion handshake.
  _dds_Subscriber* subscriber = nullptr;
  std::mutex mutex;
  dds_DataReaderListener listener{};
  dds_StatusMask mask = 0;
  // Atomic because listener code reads it without taking the reader mutex.
  std::atomic<void*> context{nullptr};
  std::deque<Sample> queue;
  // One batch per successful take; return_loan drops the oldest batch, so loans are returned first
  // in, first out, whatever sequence is passed.
  std::deque<std::vector<Sample>> loans;
  // Number of upcoming takes that fail with dds_RETCODE_ERROR.
  int failTakes = 0;
};

struct _dds_Subscriber {
  _dds_DomainParticipant* participant = nullptr;
  std::map<std::string, std::unique_ptr<_dds_DataReader>> readers;
};

struct _dds_DomainParticipant {
  int domainId = -1;
  std::atomic<void*> context{nullptr};
  dds_OnRemoteParticipantChanged onParticipant = nullptr;
  dds_OnRemotePublicationChanged onPublication = nullptr;
  dds_OnRemoteSubscriptionChanged onSubscription = nullptr;
  dds_DomainParticipantQos creationQos{};
  // Holds the builtin readers, created together with the participant.
  _dds_Subscriber builtin;
  std::vector<std::unique_ptr<_dds_Subscriber>> subscribers;
  // inflight counts listener and discovery callbacks in progress; deleted, once set, stops new
  // ones from starting.
  std::atomic<int> inflight{0};
  std::atomic<bool> deleted{false};
};

struct _dds_DomainParticipantFactory {
  int unused;
};
struct _dds_Topic {
  std::string name;
};

// Items point into the samples of a loan and stay valid until return_loan pops that loan.
struct dds_DataSeq {
  std::vector<void*> items;
};
struct dds_SampleInfoSeq {
  std::vector<dds_SampleInfo> items;
};

namespace {

// Every field is guarded by mutex; Reset clears the log, flags and hooks but keeps participants,
// topics and the created and deleted counts, so those accumulate over the whole run.
struct State {
  std::mutex mutex;
  std::vector<std::string> log;
  bool failCreate = false;
  std::set<std::string> missingReaders;
  std::vector<std::unique_ptr<_dds_DomainParticipant>> participants;
  std::vector<std::unique_ptr<_dds_Topic>> topics;
  int created = 0;
  int deleted = 0;
  fake::QosCalls qos{};
  std::function<void(_dds_DomainParticipant*)> contextHook;
  std::function<void(_dds_DomainParticipant*)> deleteHook;
  std::function<void(_dds_DataReader*, void*)> readerContextHook;
};

// A function-local static is built on first use, so calls made during static initialization still
// find it.
State& S() {
  static State state;
  return state;
}

// Takes the mutex itself, so callers must not hold it: std::mutex is not recursive.
void Record(std::string entry) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back(std::move(entry));
}

_dds_DomainParticipantFactory g_factory{};

// Each created participant gets one builtin reader per name here, skipping names set with
// SetMissingReaders.
const char* const kBuiltinReaders[] = {
    "dds_DomainParticipantDescription",      "dds_DataWriterDescription",
    "dds_DataReaderDescription",             "dds_DomainParticipantEntityStatistics",
    "dds_DataWriterEntityStatistics",        "dds_DataReaderEntityStatistics",
};

// Increments inflight before testing deleted: either the deletion sees the count and waits for fn
// to end, or fn sees the flag and never runs.
template <class Fn, class Data>
void Fire(_dds_DomainParticipant* p, Fn fn, Data const& data, uint64_t handle) {
  if (p == nullptr || fn == nullptr) return;
  ++p->inflight;
  if (p->deleted.load()) {
    --p->inflight;
    return;
  }
  fn(p, &data, handle);
  --p->inflight;
}

}  // namespace

extern "C" {

const dds_DomainParticipantQos dds_PARTICIPANT_QOS_DEFAULT_VALUE = {};
const dds_SubscriberQos dds_SUBSCRIBER_QOS_DEFAULT_VALUE = {};
const dds_DataReaderQos dds_DATAREADER_QOS_DEFAULT_VALUE = {};
const dds_TopicQos dds_TOPIC_QOS_DEFAULT_VALUE = {};

uint32_t dds_StringSeq_length(const dds_StringSeq* seq) { return seq ? seq->_length : 0; }
const char* dds_StringSeq_get(const dds_StringSeq* seq, uint32_t index) {
  return seq && index < seq->_length ? seq->_buffer[index] : nullptr;
}

// A plain struct assignment, logged and counted so tests can match copies against finalizes.
int dds_DomainParticipantQos_copy(dds_DomainParticipantQos* dst, const dds_DomainParticipantQos* src) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_copy participant");
  ++S().qos.participantCopies;
  *dst = *src;
  return 0;
}
// Releases nothing; it only logs and counts.
void dds_DomainParticipantQos_finalize(dds_DomainParticipantQos*) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_finalize participant");
  ++S().qos.participantFinalizes;
}
int dds_DataWriterQos_copy(dds_DataWriterQos* dst, const dds_DataWriterQos* src) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_copy writer");
  ++S().qos.writerCopies;
  *dst = *src;
  return 0;
}
void dds_DataWriterQos_finalize(dds_DataWriterQos*) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_finalize writer");
  ++S().qos.writerFinalizes;
}
int dds_DataReaderQos_copy(dds_DataReaderQos* dst, const dds_DataReaderQos* src) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_copy reader");
  ++S().qos.readerCopies;
  *dst = *src;
  return 0;
}
void dds_DataReaderQos_finalize(dds_DataReaderQos*) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back("qos_finalize reader");
  ++S().qos.readerFinalizes;
}

dds_DomainParticipantFactory* dds_DomainParticipantFactory_get_instance(void) { return &g_factory; }

_dds_DomainParticipant* dds_DomainParticipantFactory_create_participant_w_props(
    dds_DomainParticipantFactory* factory, int domain_id, const dds_DomainParticipantQos* qos,
    const dds_DomainParticipantListener*, dds_StatusMask, const dds_Property* props) {
  // Recorded before the lock is taken because Record locks the same mutex; even a failed creation
  // leaves this entry.
  Record("create_participant " + std::to_string(domain_id));
  std::lock_guard<std::mutex> lock(S().mutex);
  // A foreign factory pointer or SetFailCreateParticipant(true) makes creation return null without
  // counting it.
  if (factory != &g_factory || S().failCreate) return nullptr;
  auto p = std::make_unique<_dds_DomainParticipant>();
  p->domainId = domain_id;
  // Copied by assignment, not through dds_DomainParticipantQos_copy, so it adds to neither the log
  // nor the counts.
  p->creationQos = *qos;
  // The property list ends at the first entry with a null key; the three listener keys carry
  // function pointers in their values and any other key is ignored.
  for (const dds_Property* prop = props; prop && prop->key; ++prop) {
    const std::string key = prop->key;
    if (key == "dcps.participant.listener.on_remote_participant_changed")
      p->onParticipant = reinterpret_cast<dds_OnRemoteParticipantChanged>(prop->value);
    else if (key == "dcps.participant.listener.on_remote_publication_changed")
      p->onPublication = reinterpret_cast<dds_OnRemotePublicationChanged>(prop->value);
    else if (key == "dcps.participant.listener.on_remote_subscription_changed")
      p->onSubscription = reinterpret_cast<dds_OnRemoteSubscriptionChanged>(prop->value);
  }
  p->builtin.participant = p.get();
  for (const char* name : kBuiltinReaders) {
    if (S().missingReaders.count(name)) continue;
    auto reader = std::make_unique<_dds_DataReader>();
    reader->name = name;
    reader->subscriber = &p->builtin;
    p->builtin.readers[name] = std::move(reader);
  }
  ++S().created;
  // The pointer returned below stays valid: moving the unique_ptr into the vector does not move
  // the participant.
  S().participants.push_back(std::move(p));
  return S().participants.back().get();
}

int dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory*, _dds_DomainParticipant* p) {
  // A null participant is rejected before the hook runs or anything is logged.
  if (p == nullptr) return dds_RETCODE_BAD_PARAMETER;
  std::function<void(_dds_DomainParticipant*)> hook;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    // The hook is copied under the lock and called outside it, so it may use other fake calls that
    // take the mutex.
    hook = S().deleteHook;
  }
  if (hook) hook(p);
  Record("delete_participant " + std::to_string(p->domainId));
  // Set before waiting: Fire and Notify test this flag after raising inflight, so once the loop
  // ends the count can only rise and fall back without running a callback.
  p->deleted.store(true);
  // No callback of the participant runs after this returns.
  while (p->inflight.load() != 0) std::this_thread::yield();
  std::lock_guard<std::mutex> lock(S().mutex);
  ++S().deleted;
  return 0;
}

int dds_DomainParticipant_set_listener_context(_dds_DomainParticipant* p, void* context) {
  if (p == nullptr) {
    Record("set_participant_context (null participant)");
    return dds_RETCODE_BAD_PARAMETER;
  }
  Record("set_participant_context " + std::to_string(p->domainId));
  p->context.store(context);
  return 0;
}

// contextHook runs before the context is read, letting a test act at the moment a caller looks up
// the participant's context.
void* dds_DomainParticipant_get_listener_context(_dds_DomainParticipant* p) {
  if (p == nullptr) return nullptr;
  std::function<void(_dds_DomainParticipant*)> hook;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    hook = S().contextHook;
  }
  if (hook) hook(p);
  return p->context.load();
}

int dds_DomainParticipant_get_domain_id(_dds_DomainParticipant* p) { return p ? p->domainId : -1; }

_dds_Subscriber* dds_DomainParticipant_get_builtin_subscriber(_dds_DomainParticipant* p) {
  return p ? &p->builtin : nullptr;
}

_dds_Subscriber* dds_DomainParticipant_create_subscriber(_dds_DomainParticipant* p, const dds_SubscriberQos*,
                                                         const dds_SubscriberListener*, dds_StatusMask) {
  if (p == nullptr) return nullptr;
  Record("create_subscriber " + std::to_string(p->domainId));
  std::lock_guard<std::mutex> lock(S().mutex);
  p->subscribers.push_back(std::make_unique<_dds_Subscriber>());
  p->subscribers.back()->participant = p;
  return p->subscribers.back().get();
}

// Only logged; the subscriber stays in the participant's list.
int dds_DomainParticipant_delete_subscriber(_dds_DomainParticipant* p, _dds_Subscriber*) {
  if (p == nullptr) return dds_RETCODE_BAD_PARAMETER;
  Record("delete_subscriber " + std::to_string(p->domainId));
  return 0;
}

// Topics are kept for the whole run; only their names are stored.
dds_Topic* dds_DomainParticipant_create_topic(_dds_DomainParticipant* p, const char* topic_name, const char* type_name,
                                              const dds_TopicQos*, const dds_TopicListener*, dds_StatusMask) {
  if (p == nullptr) return nullptr;
  Record(std::string("create_topic ") + topic_name + " " + type_name);
  std::lock_guard<std::mutex> lock(S().mutex);
  S().topics.push_back(std::make_unique<_dds_Topic>());
  S().topics.back()->name = topic_name;
  return S().topics.back().get();
}

int dds_DomainParticipant_delete_contained_entities(_dds_DomainParticipant* p) {
  if (p == nullptr) return dds_RETCODE_BAD_PARAMETER;
  Record("delete_contained_entities " + std::to_string(p->domainId));
  return 0;
}

int dds_TypeSupport_register_type(_dds_TypeSupport*, _dds_DomainParticipant* p, const char* type_name) {
  if (p == nullptr) return dds_RETCODE_BAD_PARAMETER;
  Record(std::string("register_type ") + type_name);
  return 0;
}

_dds_DataReader* dds_Subscriber_get_contained_datareader_by_name(_dds_Subscriber* s, const char* name) {
  if (s == nullptr || name == nullptr) return nullptr;
  auto it = s->readers.find(name);
  return it == s->readers.end() ? nullptr : it->second.get();
}

_dds_DomainParticipant* dds_Subscriber_get_participant(_dds_Subscriber* s) { return s ? s->participant : nullptr; }

// A null listener resets the stored one to all-null functions.
int dds_DataReader_set_listener(_dds_DataReader* reader, const dds_DataReaderListener* listener, dds_StatusMask mask) {
  if (reader == nullptr) return dds_RETCODE_BAD_PARAMETER;
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", mask);
  Record("set_listener " + reader->name + " " + (listener ? "set" : "null") + " " + text);
  std::lock_guard<std::mutex> lock(reader->mutex);
  reader->listener = listener ? *listener : dds_DataReaderListener{};
  reader->mask = mask;
  return 0;
}

int dds_DataReader_set_listener_context(_dds_DataReader* reader, void* context) {
  if (reader == nullptr) return dds_RETCODE_BAD_PARAMETER;
  std::function<void(_dds_DataReader*, void*)> hook;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    hook = S().readerContextHook;
  }
  // The hook runs before the new context is stored, so during it ListenerContext still returns the
  // old one.
  if (hook) hook(reader, context);
  Record("set_listener_context " + reader->name + " " + (context ? "monitor" : "null"));
  reader->context.store(context);
  return 0;
}

void* dds_DataReader_get_listener_context(_dds_DataReader* reader) {
  return reader ? reader->context.load() : nullptr;
}

_dds_Subscriber* dds_DataReader_get_subscriber(_dds_DataReader* reader) { return reader ? reader->subscriber : nullptr; }

// Both sequences are emptied first, so every return, failures included, leaves them with length 0
// unless samples were taken.
int dds_DataReader_take(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples,
                        uint32_t sample_states, uint32_t view_states, uint32_t instance_states) {
  data->items.clear();
  infos->items.clear();
  if (reader == nullptr) return dds_RETCODE_BAD_PARAMETER;
  char text[64];
  std::snprintf(text, sizeof text, " %d 0x%x 0x%x 0x%x", max_samples, sample_states, view_states, instance_states);
  Record("take " + reader->name + text);
  std::lock_guard<std::mutex> lock(reader->mutex);
  // Checked before the queue, so a failed take leaves queued samples in place.
  if (reader->failTakes > 0) {
    --reader->failTakes;
    return dds_RETCODE_ERROR;
  }
  if (reader->queue.empty()) return dds_RETCODE_NO_DATA;
  std::vector<_dds_DataReader::Sample> loan;
  // Takes the oldest samples up to max_samples: with 5 queued and max_samples 2, two are taken and
  // three stay.
  while (!reader->queue.empty() && static_cast<int32_t>(loan.size()) < max_samples) {
    loan.push_back(std::move(reader->queue.front()));
    reader->queue.pop_front();
  }
  for (auto& sample : loan) {
    data->items.push_back(sample.storage.data());
    dds_SampleInfo info{};
    // valid_data comes from PushSample's flag; every other info field is zero.
    info.valid_data = sample.valid;
    infos->items.push_back(info);
  }
  // Keeping the batch alive keeps the data pointers handed out above valid until it is returned.
  reader->loans.push_back(std::move(loan));
  return 0;
}

int dds_DataReader_return_loan(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos) {
  if (reader == nullptr) return dds_RETCODE_BAD_PARAMETER;
  Record("return_loan " + reader->name);
  std::lock_guard<std::mutex> lock(reader->mutex);
  // A return_loan with no open loan is tolerated and only clears the sequences.
  if (!reader->loans.empty()) reader->loans.pop_front();
  data->items.clear();
  infos->items.clear();
  return 0;
}

// Each sequence is allocated with new and freed by its matching delete call; the size hint is
// ignored.
dds_DataSeq* dds_DataSeq_create(uint32_t) {
  Record("data_seq_create");
  return new dds_DataSeq;
}
void dds_DataSeq_delete(dds_DataSeq* seq) {
  Record("data_seq_delete");
  delete seq;
}
// Length and get accept null or out-of-range arguments and answer 0 or null.
uint32_t dds_DataSeq_length(const dds_DataSeq* seq) { return seq ? static_cast<uint32_t>(seq->items.size()) : 0; }
void* dds_DataSeq_get(const dds_DataSeq* seq, uint32_t index) {
  return seq && index < seq->items.size() ? seq->items[index] : nullptr;
}
dds_SampleInfoSeq* dds_SampleInfoSeq_create(uint32_t) {
  Record("info_seq_create");
  return new dds_SampleInfoSeq;
}
void dds_SampleInfoSeq_delete(dds_SampleInfoSeq* seq) {
  Record("info_seq_delete");
  delete seq;
}
dds_SampleInfo* dds_SampleInfoSeq_get(const dds_SampleInfoSeq* seq, uint32_t index) {
  return seq && index < seq->items.size() ? const_cast<dds_SampleInfo*>(&seq->items[index]) : nullptr;
}

}  // extern "C"

namespace fake {

void Reset() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.clear();
  S().failCreate = false;
  S().missingReaders.clear();
  S().qos = QosCalls{};
  S().contextHook = nullptr;
  S().deleteHook = nullptr;
  S().readerContextHook = nullptr;
}

std::vector<std::string> Log() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().log;
}

// Keeps entries that start with prefix; "take " picks out every take line.
std::vector<std::string> LogWith(std::string const& prefix) {
  std::vector<std::string> out;
  for (auto& entry : Log()) {
    if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
  }
  return out;
}

void ClearLog() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.clear();
}

void SetFailCreateParticipant(bool fail) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().failCreate = fail;
}

void SetMissingReaders(std::vector<std::string> const& names) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().missingReaders = std::set<std::string>(names.begin(), names.end());
}

int CreatedParticipants() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().created;
}

int DeletedParticipants() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().deleted;
}

// Searches from the newest participant, so after a domain's participant is deleted and created
// again the new one is returned.
_dds_DomainParticipant* ParticipantOf(int domainId) {
  std::lock_guard<std::mutex> lock(S().mutex);
  for (auto it = S().participants.rbegin(); it != S().participants.rend(); ++it) {
    if ((*it)->domainId == domainId && !(*it)->deleted.load()) return it->get();
  }
  return nullptr;
}

// Still works after deletion because deleted participants are never freed.
bool IsDeleted(_dds_DomainParticipant* p) { return p->deleted.load(); }
dds_UserDataQosPolicy CreationUserData(_dds_DomainParticipant* p) { return p->creationQos.user_data; }
bool CreationAutoenable(_dds_DomainParticipant* p) { return p->creationQos.entity_factory.autoenable_created_entities; }

_dds_DataReader* BuiltinReader(_dds_DomainParticipant* p, std::string const& name) {
  return dds_Subscriber_get_contained_datareader_by_name(&p->builtin, name.c_str());
}

void FireParticipant(_dds_DomainParticipant* p, dds_ParticipantBuiltinTopicData const& data, uint64_t handle) {
  Fire(p, p ? p->onParticipant : nullptr, data, handle);
}
void FirePublication(_dds_DomainParticipant* p, dds_PublicationBuiltinTopicData const& data, uint64_t handle) {
  Fire(p, p ? p->onPublication : nullptr, data, handle);
}
void FireSubscription(_dds_DomainParticipant* p, dds_SubscriptionBuiltinTopicData const& data, uint64_t handle) {
  Fire(p, p ? p->onSubscription : nullptr, data, handle);
}

// resize zero-fills the words, so the bytes after size up to the next multiple of 8 read as zero.
void PushSample(_dds_DataReader* reader, const void* bytes, size_t size, bool valid) {
  _dds_DataReader::Sample sample;
  sample.storage.resize((size + 7) / 8);
  std::memcpy(sample.storage.data(), bytes, size);
  sample.valid = valid;
  std::lock_guard<std::mutex> lock(reader->mutex);
  reader->queue.push_back(std::move(sample));
}

size_t QueuedSamples(_dds_DataReader* reader) {
  std::lock_guard<std::mutex> lock(reader->mutex);
  return reader->queue.size();
}

// Overwrites any count left from earlier rather than adding to it.
void FailTakes(_dds_DataReader* reader, int count) {
  std::lock_guard<std::mutex> lock(reader->mutex);
  reader->failTakes = count;
}

void Notify(_dds_DataReader* reader) {
  // As the middleware does: a listener call in flight holds up the deletion
  // of its participant, and none starts once the deletion has begun.
  _dds_DomainParticipant* p = reader->subscriber ? reader->subscriber->participant : nullptr;
  // A reader without a subscriber skips the handshake.
  if (p != nullptr) {
    ++p->inflight;
    if (p->deleted.load()) {
      --p->inflight;
      return;
    }
  }
  // Read under the reader mutex but called after releasing it, so the listener may take and return
  // loans on the same reader without deadlocking.
  dds_DataReaderListener_data_available_fn fn;
  {
    std::lock_guard<std::mutex> lock(reader->mutex);
    fn = (reader->mask & dds_DATA_AVAILABLE_STATUS) ? reader->listener.on_data_available : nullptr;
  }
  if (fn) fn(reader);
  if (p != nullptr) --p->inflight;
}

// Both a function and the DATA_AVAILABLE bit in the mask are needed, matching when Notify calls
// the listener.
bool HasListener(_dds_DataReader* reader) {
  std::lock_guard<std::mutex> lock(reader->mutex);
  return reader->listener.on_data_available != nullptr && (reader->mask & dds_DATA_AVAILABLE_STATUS);
}

void* ListenerContext(_dds_DataReader* reader) { return reader->context.load(); }

QosCalls GetQosCalls() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().qos;
}

// Hooks are stored under the lock and cleared again by Reset.
void SetReaderContextHook(std::function<void(_dds_DataReader*, void*)> hook) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().readerContextHook = std::move(hook);
}

void SetGetParticipantContextHook(std::function<void(_dds_DomainParticipant*)> hook) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().contextHook = std::move(hook);
}

void SetDeleteParticipantHook(std::function<void(_dds_DomainParticipant*)> hook) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().deleteHook = std::move(hook);
}

}  // namespace fake
