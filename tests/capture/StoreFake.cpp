/*
 * Fakes the dds_ C API in one process. It records each call as a log string, can refuse one chosen
 * creation step, and keeps participants, subscribers, topics and readers in a process-wide State
 * until the process exits. Tests put samples into a reader's queue through storefake::Push.
 * raw_take moves up to max_samples of them into the data sequence's loan, and raw_return_loan
 * clears it. The onLoan flag counts a take without a return, or a return without a take, as a
 * clash. Notify runs the reader's listener and counts the call in inListener, so delete_datareader
 * can spin until it returns.
 */
#include "StoreFake.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>

struct _dds_DomainParticipantFactory {
  int unused;
};
struct _dds_DomainParticipant {
  int domainId = -1;
  std::atomic<void*> context{nullptr};
  _dds_Subscriber* builtin = nullptr;
};
struct _dds_Subscriber {
  _dds_DomainParticipant* participant = nullptr;
  std::vector<std::string> partitions;
};
struct _dds_Topic {
  std::string name;
  std::string type;
};
struct _dds_TopicDescription {
  int unused;
};
struct _dds_TypeSupport {
  std::string meta;
};
// Holds copies of the QoS, listener and mask given at creation. Deletion only sets deleted and
// never frees the reader, so pointers stay valid for IsDeleted. queue and failTakes are guarded by
// mutex; inListener counts Notify calls in progress.
struct _dds_DataReader {
  struct Sample {
    std::vector<uint8_t> bytes;
    dds_SampleInfo info;
  };
  _dds_Subscriber* subscriber = nullptr;
  _dds_Topic* topic = nullptr;
  dds_DataReaderQos qos{};
  dds_DataReaderListener listener{};
  dds_StatusMask mask = 0;
  std::atomic<void*> context{nullptr};
  std::atomic<bool> deleted{false};
  std::atomic<int> inListener{0};
  std::mutex mutex;
  std::deque<Sample> queue;
  // How many upcoming takes return dds_RETCODE_ERROR without touching the queue.
  int failTakes = 0;
};
// loan owns the taken samples, and items points into their byte buffers. Those pointers stay valid
// until the next take or return_loan. onLoan is set from a successful take until the loan is
// returned.
struct dds_DataSeq {
  std::vector<void*> items;
  std::vector<_dds_DataReader::Sample> loan;
  std::atomic<bool> onLoan{false};
};
struct dds_SampleInfoSeq {
  std::vector<dds_SampleInfo> items;
};
struct dds_UnsignedLongSeq {
  std::vector<unsigned long> items;
};

namespace {

// clashes is atomic because it is incremented without taking mutex. The entity vectors are never
// cleared, not even by Reset.
struct State {
  std::mutex mutex;
  std::vector<std::string> log;
  storefake::Refuse refuse = storefake::Refuse::Nothing;
  std::vector<std::unique_ptr<_dds_DomainParticipant>> participants;
  std::vector<std::unique_ptr<_dds_Subscriber>> subscribers;
  std::vector<std::unique_ptr<_dds_Topic>> topics;
  std::vector<std::unique_ptr<_dds_DataReader>> readers;
  int tsCreated = 0;
  int tsDeleted = 0;
  std::atomic<int> clashes{0};
};

State& S() {
  // A function-local static, built on first use.
  static State s;
  return s;
}

void Record(std::string entry) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.push_back(std::move(entry));
}

// Only the single step stored in refuse is refused; Refuse::Nothing refuses none.
bool Refused(storefake::Refuse step) {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().refuse == step;
}

_dds_DomainParticipantFactory g_factory{};

}  // namespace

namespace storefake {

// Entities made earlier are kept, so pointers a previous test still holds remain valid.
void Reset() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.clear();
  S().refuse = Refuse::Nothing;
  S().tsCreated = S().tsDeleted = 0;
  S().clashes = 0;
}
void SetRefuse(Refuse step) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().refuse = step;
}
std::vector<std::string> Log() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().log;
}
void ClearLog() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.clear();
}
int TypeSupportsCreated() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().tsCreated;
}
int TypeSupportsDeleted() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().tsDeleted;
}
// Reads the two counters under separate locks, so the difference is not taken at a single instant.
int TypeSupportsAlive() { return TypeSupportsCreated() - TypeSupportsDeleted(); }
std::vector<_dds_DataReader*> Readers() {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<_dds_DataReader*> out;
  for (auto& r : S().readers) out.push_back(r.get());
  return out;
}
bool IsDeleted(_dds_DataReader* reader) { return reader->deleted.load(); }
dds_DataReaderQos CreationQos(_dds_DataReader* reader) { return reader->qos; }
dds_StatusMask CreationMask(_dds_DataReader* reader) { return reader->mask; }
dds_DataReaderListener CreationListener(_dds_DataReader* reader) { return reader->listener; }
std::vector<std::string> SubscriberPartitions(_dds_DataReader* reader) { return reader->subscriber->partitions; }

// The info starts zeroed; only valid_data, writer_guid and sequence_number are set. The sample
// goes to the back of the queue under the reader's mutex.
void Push(_dds_DataReader* reader, std::vector<uint8_t> bytes, bool valid, dds_Guid_t writer, uint64_t sequence) {
  _dds_DataReader::Sample s;
  s.bytes = std::move(bytes);
  s.info = dds_SampleInfo{};
  s.info.valid_data = valid;
  s.info.writer_guid = writer;
  s.info.sequence_number = sequence;
  std::lock_guard<std::mutex> lock(reader->mutex);
  reader->queue.push_back(std::move(s));
}
void FailTakes(_dds_DataReader* reader, int n) {
  std::lock_guard<std::mutex> lock(reader->mutex);
  reader->failTakes = n;
}
// Runs the listener on the caller's thread. It does nothing for a deleted reader or one without
// on_data_available. inListener is raised before the call and lowered after it, which is what
// delete_datareader waits on.
void Notify(_dds_DataReader* reader) {
  if (reader->deleted.load() || reader->listener.on_data_available == nullptr) return;
  ++reader->inListener;
  reader->listener.on_data_available(reader);
  --reader->inListener;
}
int LoanClashes() { return S().clashes.load(); }

}  // namespace storefake

extern "C" {

// Zero-initialized default QoS values.
const dds_DomainParticipantQos dds_PARTICIPANT_QOS_DEFAULT_VALUE = {};
const dds_SubscriberQos dds_SUBSCRIBER_QOS_DEFAULT_VALUE = {};
const dds_DataReaderQos dds_DATAREADER_QOS_DEFAULT_VALUE = {};
const dds_TopicQos dds_TOPIC_QOS_DEFAULT_VALUE = {};

// Uses malloc, so the std::free in dds_SubscriberQos_finalize matches.
char* dds_strdup(const char* s) {
  const size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(std::malloc(n));
  std::memcpy(d, s, n);
  return d;
}
// Takes ownership of s and grows the buffer by exactly one pointer per call, with _maximum kept
// equal to _length. For example, length 2 becomes 3 after a realloc to three pointers.
int dds_StringSeq_add(dds_StringSeq* seq, char* s) {
  char** b = static_cast<char**>(std::realloc(seq->_buffer, sizeof(char*) * (seq->_length + 1)));
  b[seq->_length++] = s;
  seq->_buffer = b;
  seq->_maximum = seq->_length;
  return 0;
}
int dds_DomainParticipantQos_copy(dds_DomainParticipantQos* dst, const dds_DomainParticipantQos* src) {
  *dst = *src;
  return 0;
}
void dds_DomainParticipantQos_finalize(dds_DomainParticipantQos*) {}
// A shallow copy followed by fresh copies of the partition names, so dst owns its own strings and
// finalizing one QoS does not free the other's.
int dds_SubscriberQos_copy(dds_SubscriberQos* dst, const dds_SubscriberQos* src) {
  *dst = *src;
  dst->partition.name = dds_StringSeq{};
  for (uint32_t i = 0; i < src->partition.name._length; ++i)
    dds_StringSeq_add(&dst->partition.name, dds_strdup(src->partition.name._buffer[i]));
  return 0;
}
// Resets the sequence to empty after freeing it, so a second finalize frees nothing. The log entry
// lets tests check that finalize ran.
void dds_SubscriberQos_finalize(dds_SubscriberQos* qos) {
  for (uint32_t i = 0; i < qos->partition.name._length; ++i) std::free(qos->partition.name._buffer[i]);
  std::free(qos->partition.name._buffer);
  qos->partition.name = dds_StringSeq{};
  Record("subscriber qos finalized");
}
int dds_DataReaderQos_copy(dds_DataReaderQos* dst, const dds_DataReaderQos* src) {
  *dst = *src;
  return 0;
}
void dds_DataReaderQos_finalize(dds_DataReaderQos*) {}

dds_DomainParticipantFactory* dds_DomainParticipantFactory_get_instance(void) { return &g_factory; }
// The refusal is checked before logging, so a refused creation leaves no log entry. Deletion below
// only logs and never frees the participant.
_dds_DomainParticipant* dds_DomainParticipantFactory_create_participant_w_props(
    dds_DomainParticipantFactory*, int domain_id, const dds_DomainParticipantQos*, const dds_DomainParticipantListener*,
    dds_StatusMask, const dds_Property*) {
  if (Refused(storefake::Refuse::Participant)) return nullptr;
  Record("create_participant " + std::to_string(domain_id));
  auto p = std::make_unique<_dds_DomainParticipant>();
  p->domainId = domain_id;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().participants.push_back(std::move(p));
  return S().participants.back().get();
}
int dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory*, _dds_DomainParticipant* p) {
  Record("delete_participant " + std::to_string(p->domainId));
  return 0;
}
int dds_DomainParticipant_set_listener_context(_dds_DomainParticipant* p, void* context) {
  if (p == nullptr) return dds_RETCODE_BAD_PARAMETER;
  p->context = context;
  return 0;
}
void* dds_DomainParticipant_get_listener_context(_dds_DomainParticipant* p) { return p ? p->context.load() : nullptr; }
int dds_DomainParticipant_delete_contained_entities(_dds_DomainParticipant* p) {
  Record("delete_contained_entities " + std::to_string(p->domainId));
  return 0;
}
// Both lookups return nullptr unconditionally.
_dds_Subscriber* dds_DomainParticipant_get_builtin_subscriber(_dds_DomainParticipant*) { return nullptr; }
_dds_DataReader* dds_Subscriber_get_contained_datareader_by_name(_dds_Subscriber*, const char*) { return nullptr; }

// The partition names are copied into std::string, so the caller may finalize its QoS straight
// after creation.
_dds_Subscriber* dds_DomainParticipant_create_subscriber(_dds_DomainParticipant* p, const dds_SubscriberQos* qos,
                                                         const dds_SubscriberListener*, dds_StatusMask) {
  if (Refused(storefake::Refuse::Subscriber)) return nullptr;
  auto s = std::make_unique<_dds_Subscriber>();
  s->participant = p;
  for (uint32_t i = 0; i < qos->partition.name._length; ++i) s->partitions.push_back(qos->partition.name._buffer[i]);
  Record("create_subscriber");
  std::lock_guard<std::mutex> lock(S().mutex);
  S().subscribers.push_back(std::move(s));
  return S().subscribers.back().get();
}
int dds_DomainParticipant_delete_subscriber(_dds_DomainParticipant*, _dds_Subscriber*) {
  Record("delete_subscriber");
  return 0;
}
// Each call appends a new topic, even for a name already created, and no registration is checked.
dds_Topic* dds_DomainParticipant_create_topic(_dds_DomainParticipant*, const char* topic_name, const char* type_name,
                                              const dds_TopicQos*, const dds_TopicListener*, dds_StatusMask) {
  if (Refused(storefake::Refuse::Topic)) return nullptr;
  Record(std::string("create_topic ") + topic_name + " " + type_name);
  std::lock_guard<std::mutex> lock(S().mutex);
  S().topics.push_back(std::make_unique<_dds_Topic>(_dds_Topic{topic_name, type_name}));
  return S().topics.back().get();
}

// The meta string is copied into the new type support, and tsCreated counts only creations that
// were not refused.
_dds_TypeSupport* dds_TypeSupport_create(const char* meta_string) {
  if (Refused(storefake::Refuse::TypeSupport)) return nullptr;
  Record(std::string("create_type_support ") + meta_string);
  std::lock_guard<std::mutex> lock(S().mutex);
  ++S().tsCreated;
  return new _dds_TypeSupport{meta_string};
}
int dds_TypeSupport_early_initialize(_dds_TypeSupport*) { return 0; }
// Succeeds for any arguments unless Refuse::Register is set.
int dds_TypeSupport_register_type(_dds_TypeSupport*, _dds_DomainParticipant*, const char* type_name) {
  if (Refused(storefake::Refuse::Register)) return dds_RETCODE_ERROR;
  Record(std::string("register_type ") + type_name);
  return 0;
}
// Counted before the delete, under the state mutex.
void dds_TypeSupport_delete(_dds_TypeSupport* ts) {
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    ++S().tsDeleted;
  }
  delete ts;
}

// QoS and listener are copied by value. A null listener leaves an empty one, so Notify does
// nothing for this reader.
_dds_DataReader* dds_Subscriber_create_datareader(_dds_Subscriber* subscriber, dds_Topic* topic,
                                                  const dds_DataReaderQos* qos, const dds_DataReaderListener* listener,
                                                  dds_StatusMask mask) {
  if (Refused(storefake::Refuse::Reader)) return nullptr;
  auto r = std::make_unique<_dds_DataReader>();
  r->subscriber = subscriber;
  r->topic = topic;
  r->qos = *qos;
  if (listener) r->listener = *listener;
  r->mask = mask;
  Record("create_datareader");
  std::lock_guard<std::mutex> lock(S().mutex);
  S().readers.push_back(std::move(r));
  return S().readers.back().get();
}
// Marks the reader deleted so no new Notify enters, then yields until every listener call in
// progress has returned.
int dds_Subscriber_delete_datareader(_dds_Subscriber*, _dds_DataReader* reader) {
  Record("delete_datareader");
  reader->deleted = true;
  while (reader->inListener.load() > 0) std::this_thread::yield();  // waits for a running listener
  return 0;
}
int dds_DataReader_set_listener_context(_dds_DataReader* reader, void* context) {
  Record(context ? "set_listener_context" : "set_listener_context null");
  reader->context = context;
  return 0;
}
void* dds_DataReader_get_listener_context(_dds_DataReader* reader) { return reader->context.load(); }

// exchange(true) both claims the sequence and detects a loan not yet returned; that case counts a
// clash and leaves the loan untouched. The error and no-data paths clear onLoan again. Otherwise
// at most max_samples are moved from the front of the queue: with 20 queued and max_samples 16,
// this take gets 16 and the next gets 4. A max_samples of 0 or less with a non-empty queue returns
// 0 with an empty loan still marked on loan. The three mask arguments are ignored.
int dds_DataReader_raw_take_w_sampleinfoex(_dds_DataReader* reader, void*, dds_DataSeq* data, dds_SampleInfoSeq* infos,
                                           dds_UnsignedLongSeq* lengths, int32_t max_samples, uint32_t, uint32_t,
                                           uint32_t) {
  if (data->onLoan.exchange(true)) {
    ++S().clashes;
    return dds_RETCODE_PRECONDITION_NOT_MET;
  }
  std::lock_guard<std::mutex> lock(reader->mutex);
  if (reader->failTakes > 0) {
    --reader->failTakes;
    data->onLoan = false;
    return dds_RETCODE_ERROR;
  }
  if (reader->queue.empty()) {
    data->onLoan = false;
    return dds_RETCODE_NO_DATA;
  }
  data->loan.clear();
  while (!reader->queue.empty() && static_cast<int32_t>(data->loan.size()) < max_samples) {
    data->loan.push_back(std::move(reader->queue.front()));
    reader->queue.pop_front();
  }
  data->items.clear();
  infos->items.clear();
  lengths->items.clear();
  // Item pointers and lengths are filled after the loan is complete, so later push_backs into loan
  // cannot move the buffers the pointers refer to.
  for (auto& s : data->loan) {
    data->items.push_back(s.bytes.data());
    infos->items.push_back(s.info);
    lengths->items.push_back(s.bytes.size());
  }
  return 0;
}
// exchange(false) both ends the loan and detects a return without a take; that case counts a
// clash.
int dds_DataReader_raw_return_loan(_dds_DataReader*, dds_DataSeq* data, dds_SampleInfoSeq* infos,
                                   dds_UnsignedLongSeq* lengths) {
  if (!data->onLoan.exchange(false)) {
    ++S().clashes;
    return dds_RETCODE_PRECONDITION_NOT_MET;
  }
  data->items.clear();
  data->loan.clear();
  infos->items.clear();
  lengths->items.clear();
  return 0;
}
// The topic description is the _dds_Topic itself, reinterpreted, so the two getters below read
// back its name and type strings.
dds_TopicDescription* dds_DataReader_get_topicdescription(_dds_DataReader* reader) {
  return reinterpret_cast<dds_TopicDescription*>(reader->topic);
}
const char* dds_TopicDescription_get_name(dds_TopicDescription* d) {
  return reinterpret_cast<_dds_Topic*>(d)->name.c_str();
}
const char* dds_TopicDescription_get_type_name(dds_TopicDescription* d) {
  return reinterpret_cast<_dds_Topic*>(d)->type.c_str();
}
int dds_DataReader_get_qos(_dds_DataReader* reader, dds_DataReaderQos* qos) {
  *qos = reader->qos;
  return 0;
}

// The capacity argument is ignored, and the vectors grow to whatever a take returns.
dds_DataSeq* dds_DataSeq_create(uint32_t) { return new dds_DataSeq(); }
void dds_DataSeq_delete(dds_DataSeq* seq) { delete seq; }
uint32_t dds_DataSeq_length(const dds_DataSeq* seq) { return static_cast<uint32_t>(seq->items.size()); }
void** dds_DataSeq_get_array(dds_DataSeq* seq) { return seq->items.data(); }
dds_SampleInfoSeq* dds_SampleInfoSeq_create(uint32_t) { return new dds_SampleInfoSeq(); }
void dds_SampleInfoSeq_delete(dds_SampleInfoSeq* seq) { delete seq; }
dds_SampleInfoEx* dds_SampleInfoSeq_get_array(dds_SampleInfoSeq* seq) { return seq->items.data(); }
dds_UnsignedLongSeq* dds_UnsignedLongSeq_create(uint32_t) { return new dds_UnsignedLongSeq(); }
void dds_UnsignedLongSeq_delete(dds_UnsignedLongSeq* seq) { delete seq; }
unsigned long* dds_UnsignedLongSeq_get_array(dds_UnsignedLongSeq* seq) { return seq->items.data(); }

}  // extern "C"
