/*
 * Helpers for the layer's tests. Recorder creates a participant whose user data carries a name,
 * with its discovery listeners passed as properties. Each callback finds its Recorder through the
 * listener context, turns the builtin data into text-based events and appends them under the
 * Recorder's mutex, numbering them from one shared counter and waking WaitFor. AttachMonitoring
 * installs one take callback per monitoring reader on the builtin subscriber, which records
 * descriptions and statistics in the same way. ChildProcess forks and execs a program with
 * standard output silenced, and Stop signals and reaps it. The remaining functions give build-time
 * paths and write a loopback Cyclone configuration.
 */
#include "LayerTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <atomic>
#include <thread>

namespace layertest {

// Thread-local and set only around the create call, so a discovery callback that runs on the
// creating thread during creation records in_create_call as true.
thread_local bool Recorder::t_inCreate = false;

// Twelve bytes become 24 hex digits plus a NUL, filling the 25-byte buffer exactly.
std::string PrefixText(const uint8_t* prefix) {
  char buf[25];
  for (int i = 0; i < 12; i++) std::snprintf(buf + 2 * i, 3, "%02x", prefix[i]);
  return buf;
}

std::string GuidText(const dds_Guid_t& guid) {
  // A colon, eight hex digits and a NUL. For example, entity id 0x1c1 gives ":000001c1".
  char buf[10];
  std::snprintf(buf, sizeof buf, ":%08x", guid.entity_id);
  return PrefixText(guid.prefix) + buf;
}

std::string UserDataText(const dds_UserDataQosPolicy& ud) {
  // Clamps to 256 bytes and keeps the bytes as they are, including any NULs.
  uint32_t n = ud.size > 256 ? 256 : ud.size;
  return std::string(reinterpret_cast<const char*>(ud.value), n);
}

namespace {

// Counts discovery callbacks that found no Recorder in the participant's listener context.
std::atomic<int> g_nullContextCallbacks{0};

Recorder* RecorderOf(_dds_DomainParticipant* p) {
  auto* r = static_cast<Recorder*>(dds_DomainParticipant_get_listener_context(p));
  if (!r) g_nullContextCallbacks++;
  return r;
}

// Serves both publication and subscription records, which share these field names. The entity id
// is taken from key.value[0].
template <class Record>
EndpointEvent EndpointFrom(const Record& d, bool writer, dds_InstanceHandle_t handle) {
  EndpointEvent e;
  e.writer = writer;
  dds_Guid_t g;
  std::memcpy(g.prefix, d.participant_key.value, 12);
  g.entity_id = d.key.value[0];
  e.guid = GuidText(g);
  // strnlen caps each name at 256 bytes, so a name without a terminator is cut off instead of
  // being read further.
  e.topic = std::string(d.topic_name, strnlen(d.topic_name, 256));
  e.type = std::string(d.type_name, strnlen(d.type_name, 256));
  for (uint32_t i = 0; i < dds_StringSeq_length(&d.partition.name); i++)
    e.partitions.push_back(dds_StringSeq_get(&d.partition.name, i));
  e.reliability = d.reliability.kind;
  e.durability = d.durability.kind;
  e.ownership = d.ownership.kind;
  // A zero handle marks an endpoint that has gone away.
  e.gone = handle == 0;
  return e;
}

}  // namespace

int NullContextCallbacks() { return g_nullContextCallbacks.load(); }

Recorder::Recorder(int domain, bool attachMonitoring, const char* name, bool setContext) {
  dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
  dds_DomainParticipantQos qos;
  // Zeroing first gives the copy a defined starting state before the defaults are copied in.
  std::memset(&qos, 0, sizeof qos);
  dds_DomainParticipantQos_copy(&qos, dds_PARTICIPANT_QOS_DEFAULT);
  // For example, name "a" gives "name=a;namespace=/test;", and UserDataText later returns it
  // unchanged.
  std::string ud = std::string("name=") + name + ";namespace=/test;";
  std::memcpy(qos.user_data.value, ud.data(), ud.size());
  qos.user_data.size = static_cast<uint32_t>(ud.size());
  // Maps each listener property name to its callback. The pair of nulls ends the list.
  const dds_Property props[] = {
      {"dcps.participant.listener.on_remote_participant_changed", reinterpret_cast<dds_Function>(&OnParticipant)},
      {"dcps.participant.listener.on_remote_publication_changed", reinterpret_cast<dds_Function>(&OnPublication)},
      {"dcps.participant.listener.on_remote_subscription_changed", reinterpret_cast<dds_Function>(&OnSubscription)},
      {nullptr, nullptr}};
  // The flag is cleared right after creation, so only callbacks that run during creation on this
  // thread see it set.
  t_inCreate = true;
  m_participant = dds_DomainParticipantFactory_create_participant_w_props(factory, domain, &qos, nullptr, 0, props);
  t_inCreate = false;
  dds_DomainParticipantQos_finalize(&qos);
  // If creation failed, the participant stays null and Delete does nothing.
  if (!m_participant) return;
  // The context is set only after creation, so callbacks that fire during creation find no
  // Recorder and are only counted in g_nullContextCallbacks.
  if (setContext) SetContext();
  if (attachMonitoring) AttachMonitoring();
}

void Recorder::SetContext() { dds_DomainParticipant_set_listener_context(m_participant, this); }

namespace {

// The order matches the index of OnMonitoring. Indices 0 to 2 are descriptions and 3 to 5 are
// statistics.
const char* const kMonitoringReaders[] = {"dds_DomainParticipantDescription",     "dds_DataWriterDescription",
                                          "dds_DataReaderDescription",            "dds_DomainParticipantEntityStatistics",
                                          "dds_DataWriterEntityStatistics",       "dds_DataReaderEntityStatistics"};

}  // namespace

void Recorder::SetMonitoringContext() {
  _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(m_participant);
  for (const char* name : kMonitoringReaders)
    dds_DataReader_set_listener_context(dds_Subscriber_get_contained_datareader_by_name(builtin, name), this);
}

void Recorder::AttachMonitoring(bool withContext) {
  _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(m_participant);
  dds_DataReaderListener_data_available_fn fns[] = {&OnMonitoring<0>, &OnMonitoring<1>, &OnMonitoring<2>,
                                                    &OnMonitoring<3>, &OnMonitoring<4>, &OnMonitoring<5>};
  // Readers that are not found are skipped, and the zeroed listener has only on_data_available
  // set.
  for (int i = 0; i < 6; i++) {
    _dds_DataReader* r = dds_Subscriber_get_contained_datareader_by_name(builtin, kMonitoringReaders[i]);
    if (!r) continue;
    dds_DataReaderListener l;
    std::memset(&l, 0, sizeof l);
    l.on_data_available = fns[i];
    // As the monitor does it: the listener first, then the context.
    dds_DataReader_set_listener(r, &l, dds_DATA_AVAILABLE_STATUS);
    if (withContext) dds_DataReader_set_listener_context(r, this);
  }
}

Recorder::~Recorder() { Delete(); }

// Marks the Recorder deleted under the lock after the factory returns, so any callback that still
// arrives is counted in callbacksAfterDelete.
int Recorder::Delete() {
  if (!m_participant) return 0;
  int rc = dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), m_participant);
  std::lock_guard<std::mutex> lock(mutex);
  deleted = true;
  return rc;
}

// Waits in slices of at most 100 ms, so the predicate is checked again even without a notify. At
// the deadline, the last evaluation of the predicate is the result. For example, a 250 ms timeout
// waits roughly 100, 100 and then 50 ms.
bool Recorder::WaitFor(const std::function<bool(const Recorder&)>& pred, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred(*this)) {
    if (changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline)
      return pred(*this);
  }
  return true;
}

void Recorder::OnParticipant(_dds_DomainParticipant* p, const dds_ParticipantBuiltinTopicData* d,
                             dds_InstanceHandle_t handle) {
  Recorder* r = RecorderOf(p);
  if (!r) return;
  // Counted before taking the mutex, so callbacks that have started are seen even while one is
  // blocked on the lock.
  r->discoveryCallbacksBegun.fetch_add(1);
  ParticipantEvent e;
  e.prefix = PrefixText(reinterpret_cast<const uint8_t*>(d->key.value));
  e.user_data = UserDataText(d->user_data);
  e.gone = handle == 0;
  e.in_create_call = t_inCreate;
  // A nonzero handle is read as the address of the remote participant record. record_ok requires
  // its magic and a prefix that matches the key, and the IPv4 bytes are copied from the fixed
  // offset.
  if (handle) {
    const auto* rec = reinterpret_cast<const dds_RemoteParticipantRecord*>(static_cast<uintptr_t>(handle));
    e.record_ok = rec->magic == dds_REMOTE_PARTICIPANT_RECORD_MAGIC &&
                  PrefixText(rec->guid.prefix) == e.prefix;
    std::memcpy(e.ipv4, reinterpret_cast<const uint8_t*>(rec) + dds_REMOTE_PARTICIPANT_IPV4_OFFSET, 4);
  }
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->deleted) r->callbacksAfterDelete++;
  // One counter is shared by participant, endpoint and description events, so their sequences
  // order them relative to each other.
  e.sequence = r->nextSequence++;
  r->participants.push_back(e);
  r->changed.notify_all();
}

void Recorder::OnPublication(_dds_DomainParticipant* p, const dds_PublicationBuiltinTopicData* d,
                             dds_InstanceHandle_t handle) {
  Recorder* r = RecorderOf(p);
  if (!r) return;
  r->discoveryCallbacksBegun.fetch_add(1);
  EndpointEvent e = EndpointFrom(*d, true, handle);
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->deleted) r->callbacksAfterDelete++;
  e.sequence = r->nextSequence++;
  r->endpoints.push_back(e);
  r->changed.notify_all();
}

void Recorder::OnSubscription(_dds_DomainParticipant* p, const dds_SubscriptionBuiltinTopicData* d,
                              dds_InstanceHandle_t handle) {
  Recorder* r = RecorderOf(p);
  if (!r) return;
  r->discoveryCallbacksBegun.fetch_add(1);
  EndpointEvent e = EndpointFrom(*d, false, handle);
  std::lock_guard<std::mutex> lock(r->mutex);
  if (r->deleted) r->callbacksAfterDelete++;
  e.sequence = r->nextSequence++;
  r->endpoints.push_back(e);
  r->changed.notify_all();
}

// Takes at most 8 samples per call. Samples and the loan are handled only when take returns 0, but
// the sequences are deleted in every case.
template <int Topic>
void Recorder::OnMonitoring(_dds_DataReader* reader) {
  Recorder* r = static_cast<Recorder*>(dds_DataReader_get_listener_context(reader));
  if (!r) return;
  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  if (dds_DataReader_take(reader, data, infos, 8, 0xffff, 0xffff, 0xffff) == 0) {
    for (uint32_t i = 0; i < dds_DataSeq_length(data); i++) {
      const dds_SampleInfo* info = dds_SampleInfoSeq_get(infos, i);
      // Entries without valid data are skipped.
      if (!info || !info->valid_data) continue;
      const void* s = dds_DataSeq_get(data, i);
      std::lock_guard<std::mutex> lock(r->mutex);
      if (r->deleted) r->callbacksAfterDelete++;
      // Topic is a template constant, so each instance keeps only the branch for its own reader.
      if (Topic <= 2) {
        DescriptionEvent e;
        e.topic = Topic;
        e.sequence = r->nextSequence++;
        if (Topic == 0) {
          const auto* d = static_cast<const DDSMonitoring_DomainParticipantDescription*>(s);
          e.guid = PrefixText(d->guid_prefix);
          e.process_id = d->process_id;
          e.user_data = UserDataText(d->user_data);
        } else if (Topic == 1) {
          const auto* d = static_cast<const DDSMonitoring_DataWriterDescription*>(s);
          e.guid = GuidText(d->guid);
          // A null name is recorded as an empty string.
          e.type = d->type_name ? d->type_name : "";
          e.topic_name = d->topic_name ? d->topic_name : "";
          e.meta_null = d->meta_string == nullptr;
          e.reliability = d->qos.reliability.kind;
          e.durability = d->qos.durability.kind;
          e.history_depth = d->qos.history.depth;
          e.user_data = UserDataText(d->qos.user_data);
        } else {
          const auto* d = static_cast<const DDSMonitoring_DataReaderDescription*>(s);
          e.guid = GuidText(d->guid);
          e.type = d->type_name ? d->type_name : "";
          e.topic_name = d->topic_name ? d->topic_name : "";
          e.meta_null = d->meta_string == nullptr;
          e.reliability = d->qos.reliability.kind;
          e.durability = d->qos.durability.kind;
          e.history_depth = d->qos.history.depth;
        }
        r->descriptions.push_back(e);
      } else {
        // Statistics events get no sequence number, unlike descriptions.
        StatisticsEvent e;
        e.topic = Topic;
        if (Topic == 3) {
          const auto* d = static_cast<const DDSMonitoring_SimpleDomainParticipantEntityStatistics*>(s);
          e.guid = PrefixText(d->guid_prefix);
          // The widening to 64 bits comes before the multiply. For example, 2 s and 500 ns give
          // 2000000500.
          e.user_cpu_ns = int64_t(d->user_cpu_time.sec) * 1000000000 + d->user_cpu_time.nanosec;
          e.kernel_cpu_ns = int64_t(d->kernel_cpu_time.sec) * 1000000000 + d->kernel_cpu_time.nanosec;
          e.rss = d->physical_memory_bytes;
          e.sent_samples = d->sent_samples.count;
          // Nanoseconds are truncated to whole microseconds. For example, 1 s and 2500 ns give
          // 1000002.
          e.duration_us = int64_t(d->duration.sec) * 1000000 + d->duration.nanosec / 1000;
        } else if (Topic == 4) {
          const auto* d = static_cast<const DDSMonitoring_SimpleDataWriterEntityStatistics*>(s);
          e.guid = GuidText(d->guid);
          e.sent_samples = d->sent_samples.count;
          e.matched = d->publication_matched.count2;
        } else {
          const auto* d = static_cast<const DDSMonitoring_SimpleDataReaderEntityStatistics*>(s);
          e.guid = GuidText(d->guid);
          e.matched = d->subscription_matched.count2;
        }
        r->statistics.push_back(e);
      }
      r->changed.notify_all();
    }
    dds_DataReader_return_loan(reader, data, infos);
  }
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
}

// The argument pointers are built before fork and used at once by execv in the child. putenv runs
// only in the child, so the parent's environment is left unchanged.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  m_pid = fork();
  if (m_pid == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    int devnull = open("/dev/null", O_WRONLY);
    // Only standard output goes to /dev/null. Standard error stays connected.
    if (devnull >= 0) dup2(devnull, 1);
    execv(args[0], args.data());
    // If execv fails, the child exits with 127, which Stop returns.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() { Stop(SIGKILL, std::chrono::seconds(10)); }

// Sends sig, then polls every 20 ms without blocking. If the child is still running past the
// deadline, it is killed and reaped, and the result is -1. Death by a signal or a waitpid error
// also gives -1. Clearing m_pid makes any later call return -1 at once, including the
// destructor's.
int ChildProcess::Stop(int sig, std::chrono::milliseconds timeout) {
  if (m_pid <= 0) return -1;
  kill(m_pid, sig);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) break;
    if (r < 0) {
      m_pid = -1;
      return -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      m_pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  m_pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both paths come from build macros.
std::string SamplePublisherPath() { return VADUZEDI_SAMPLE_PUBLISHER; }
std::string LoopbackConfigPath() { return VADUZEDI_TEST_CONFIG_FILE; }

std::string LoopbackCycloneUri() {
  const std::string path = std::string(VADUZEDI_TEST_BINARY_DIR) + "/cyclone-loopback.xml";
  std::ofstream out(path);
  out << "<CycloneDDS><Domain Id=\"any\"><General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces>"
         "<AllowMulticast>false</AllowMulticast></General><Discovery><ParticipantIndex>auto</ParticipantIndex>"
         "<MaxAutoParticipantIndex>50</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers>"
         "</Discovery></Domain></CycloneDDS>";
  return "file://" + path;
}

}  // namespace layertest
