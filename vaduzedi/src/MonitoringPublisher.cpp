/*
 * Builds and writes the monitoring samples of one participant, driven by the publisher thread
 * through Begin, ScanEndpoints and PublishStatistics. ScanEndpoints walks the participant's
 * publishers and subscribers, except the layer's own, and turns each writer or reader into an
 * Endpoint keyed by GUID. It writes a description for each new or changed endpoint and disposes
 * the description and statistics instances of endpoints no longer found. PublishStatistics reports
 * each endpoint's counts and DCPS statuses, keeping last_counts so every sample carries the change
 * since the previous round. It also sums the endpoints into participant totals sent with the
 * process CPU and memory.
 */
#include "MonitoringPublisher.h"

#include <cstring>
#include <unistd.h>
#include <vector>

#include "EndpointMetaString.h"
#include "Monitoring.h"
#include "MonitoringPublisherThread.h"
#include "MonitoringTopics.h"
#include "QosConversion.h"

namespace vaduzedi {

namespace {

constexpr int64_t kNsPerSec = 1000000000;

VaduzediMonitoring_Guid WireGuid(const dds_Guid_t& g) {
  VaduzediMonitoring_Guid out;
  std::memcpy(out.prefix, g.prefix, 12);
  out.entity_id = g.entity_id;
  return out;
}

// Negative spans are clamped to zero, then split into seconds and nanoseconds: 2,500,000,000 ns
// gives 2 s and 500,000,000 ns.
VaduzediMonitoring_Duration WireDuration(int64_t ns) {
  if (ns < 0) ns = 0;
  return VaduzediMonitoring_Duration{static_cast<int32_t>(ns / kNsPerSec), static_cast<uint32_t>(ns % kNsPerSec)};
}

// The change fields are plain unsigned differences from the previous round: count 120 with last
// 100 gives 120 and 20.
VaduzediMonitoring_PacketStatistics Packets(uint64_t count, uint64_t last_count, uint64_t bytes,
                                            uint64_t last_bytes) {
  return VaduzediMonitoring_PacketStatistics{count, count - last_count, bytes, bytes - last_bytes};
}

// The children of e in out (reusing its memory); empty on error.
void Children(dds_entity_t e, std::vector<dds_entity_t>& out) {
  // At least 16 slots are offered, and any spare capacity is used too. dds_get_children returns
  // the full number of children, which may exceed the buffer. For example, 20 children in 16 slots
  // returns 20, so the buffer grows to 20 and the call is made again. A negative return leaves the
  // list empty.
  if (out.size() < 16) out.resize(16);
  for (;;) {
    out.resize(out.capacity());
    dds_return_t n = dds_get_children(e, out.data(), out.size());
    if (n < 0) {
      out.clear();
      return;
    }
    if (static_cast<size_t>(n) <= out.size()) {
      out.resize(static_cast<size_t>(n));
      return;
    }
    out.resize(static_cast<size_t>(n));
  }
}

// The QoS is owned through dds_delete_qos, so a copy read here can be moved into an Endpoint and
// freed with it.
std::shared_ptr<dds_qos_t> NewQos() { return std::shared_ptr<dds_qos_t>(dds_create_qos(), dds_delete_qos); }

std::string TextOf(dds_return_t (*get)(dds_entity_t, char*, size_t), dds_entity_t e) {
  char buf[256];
  if (get(e, buf, sizeof buf) < 0) return std::string();
  // The last byte is forced to zero so that a text as long as the buffer still ends inside it;
  // longer texts come back cut to 255 characters.
  buf[sizeof buf - 1] = 0;
  return buf;
}

std::string HostName() {
  char buf[256] = {0};
  // The buffer is zeroed and one byte less is passed, so the result stays terminated even when the
  // name is cut short.
  if (gethostname(buf, sizeof buf - 1) != 0) return std::string();
  return buf;
}

std::string ProcessName() {
  char buf[4096];
  // readlink does not terminate what it writes, so the terminator is placed at n. Only the part
  // after the last slash, the executable's file name, is returned; failure or an empty link gives
  // an empty text.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  buf[n] = 0;
  const char* slash = std::strrchr(buf, '/');
  return slash ? slash + 1 : buf;
}

}  // namespace

// Namespace-scope definition of the static constexpr member, needed wherever it is odr-used under
// language versions before C++17.
constexpr std::chrono::milliseconds MonitoringPublisher::kStatisticsPeriod;

MonitoringPublisher::MonitoringPublisher(Participant& participant)
    : m_participant(participant), m_start(std::chrono::steady_clock::now()), m_scratchQos(NewQos()) {
  // The CPU baseline is read before registering, because once Add returns the thread may already
  // call into this object. The first statistics' CPU change is thus counted from construction.
  ProcessStatistics::Read(m_lastCpu);
  MonitoringPublisherThread::Instance().Add(this, m_start + kStatisticsPeriod);
}

// Stop must finish before the members are destroyed, so the thread is off this object first.
MonitoringPublisher::~MonitoringPublisher() { Stop(); }

void MonitoringPublisher::Poke() { MonitoringPublisherThread::Instance().Poke(this); }

void MonitoringPublisher::Stop() { MonitoringPublisherThread::Instance().Remove(this); }

// A failed write leaves m_participantDescribed false, and ScanEndpoints retries it on each round.
void MonitoringPublisher::Begin() { m_participantDescribed = PublishParticipantDescription(); }

bool MonitoringPublisher::PublishParticipantDescription() {
  const dds_entity_t pp = m_participant.CycloneParticipant();
  VaduzediMonitoring_ParticipantDescription d;
  // Zeroing gives every member not set below a zero value and a null pointer.
  std::memset(&d, 0, sizeof d);
  dds_Guid_t key = m_participant.Guid();
  d.guid = WireGuid(ParticipantKey(key));
  d.domain_id = m_participant.DomainId();
  d.process_id = static_cast<uint32_t>(getpid());
  dds_UserDataQosPolicy ud;
  dds_qos_t* q = dds_create_qos();
  // When the participant's QoS cannot be read, empty user data is published instead.
  if (dds_get_qos(pp, q) == DDS_RETCODE_OK)
    UserDataFromCyclone(q, ud);
  else
    std::memset(&ud, 0, sizeof ud);
  dds_delete_qos(q);
  UserDataToWire(ud, d.user_data);
  d.autoenable_created_entities = m_participant.AutoenableCreatedEntities();
  std::string host = HostName(), process = ProcessName();
  // The texts point into local strings that outlive the dds_write call below, which reads them.
  d.host_name = const_cast<char*>(host.c_str());
  d.process_name = const_cast<char*>(process.c_str());
  return dds_write(m_participant.Infra().writers[static_cast<int>(MonitoringTopic::ParticipantDescription)], &d) >=
         DDS_RETCODE_OK;
}

// Returns false when the entity has no GUID, is bound to no topic, or uses a hidden topic name;
// `out` may be partly filled then.
bool MonitoringPublisher::Describe(dds_entity_t entity, bool is_writer, Endpoint& out) const {
  dds_guid_t g;
  if (dds_get_guid(entity, &g) != DDS_RETCODE_OK) return false;
  const dds_entity_t topic = dds_get_topic(entity);
  if (topic < 0) return false;
  out.entity = entity;
  out.is_writer = is_writer;
  out.guid = GuidFromCyclone(g);
  out.topic_name = TextOf(dds_get_name, topic);
  out.type_name = TextOf(dds_get_type_name, topic);
  if (IsHiddenTopicName(out.topic_name.c_str())) return false;
  out.has_meta_string = EndpointMetaString(entity, out.meta_string);
  std::shared_ptr<dds_qos_t> q = NewQos();
  // If the QoS cannot be read, the converters get null and cyclone_qos stays empty. The quick
  // unchanged-QoS check in ScanEndpoints then needs a stored QoS, so this endpoint is fully
  // described and compared again at each scan.
  const bool ok = dds_get_qos(entity, q.get()) == DDS_RETCODE_OK;
  if (is_writer)
    WriterQosFromCyclone(ok ? q.get() : nullptr, out.writer_qos);
  else
    ReaderQosFromCyclone(ok ? q.get() : nullptr, out.reader_qos);
  out.cyclone_qos = ok ? std::move(q) : nullptr;
  return true;
}

bool MonitoringPublisher::WriteDescription(const Endpoint& e) {
  const auto& writers = m_participant.Infra().writers;
  const dds_Guid_t pkey = ParticipantKey(m_participant.Guid());
  // The members both description types share.
  auto fill = [&](auto& d) {
    std::memset(&d, 0, sizeof d);
    d.guid = WireGuid(e.guid);
    d.participant_guid = WireGuid(pkey);
    d.domain_id = m_participant.DomainId();
    d.type_name = const_cast<char*>(e.type_name.c_str());
    d.topic_name = const_cast<char*>(e.topic_name.c_str());
    d.meta_string = e.has_meta_string ? const_cast<char*>(e.meta_string.c_str()) : nullptr;
  };
  if (e.is_writer) {
    VaduzediMonitoring_DataWriterDescription d;
    fill(d);
    WriterQosToWire(e.writer_qos, d.qos);
    // The result becomes the endpoint's `described` flag, so a failed write is retried at the next
    // scan.
    return dds_write(writers[static_cast<int>(MonitoringTopic::WriterDescription)], &d) >= DDS_RETCODE_OK;
  }
  VaduzediMonitoring_DataReaderDescription d;
  fill(d);
  ReaderQosToWire(e.reader_qos, d.qos);
  return dds_write(writers[static_cast<int>(MonitoringTopic::ReaderDescription)], &d) >= DDS_RETCODE_OK;
}

void MonitoringPublisher::DisposeEndpoint(const Endpoint& e) {
  const auto& writers = m_participant.Infra().writers;
  // Key-only samples: the texts are never serialised but must not be null.
  char empty[] = "";
  if (e.is_writer) {
    VaduzediMonitoring_DataWriterDescription d;
    std::memset(&d, 0, sizeof d);
    d.guid = WireGuid(e.guid);
    d.type_name = d.topic_name = empty;
    // Both the description and the statistics instance of the GUID are disposed, so readers drop
    // the endpoint from both topics.
    dds_dispose(writers[static_cast<int>(MonitoringTopic::WriterDescription)], &d);
    VaduzediMonitoring_DataWriterStatistics s;
    std::memset(&s, 0, sizeof s);
    s.guid = WireGuid(e.guid);
    dds_dispose(writers[static_cast<int>(MonitoringTopic::WriterStatistics)], &s);
  } else {
    VaduzediMonitoring_DataReaderDescription d;
    std::memset(&d, 0, sizeof d);
    d.guid = WireGuid(e.guid);
    d.type_name = d.topic_name = empty;
    dds_dispose(writers[static_cast<int>(MonitoringTopic::ReaderDescription)], &d);
    VaduzediMonitoring_DataReaderStatistics s;
    std::memset(&s, 0, sizeof s);
    s.guid = WireGuid(e.guid);
    dds_dispose(writers[static_cast<int>(MonitoringTopic::ReaderStatistics)], &s);
  }
}

void MonitoringPublisher::ScanEndpoints() {
  // Retries the participant's description until a write of it succeeds.
  if (!m_participantDescribed) m_participantDescribed = PublishParticipantDescription();
  // Every endpoint starts the walk unseen; any not found again, or rejected by Describe this time,
  // is disposed at the end.
  for (auto& kv : m_endpoints) kv.second.seen = false;
  const Infrastructure& infra = m_participant.Infra();
  Children(m_participant.CycloneParticipant(), m_groups);
  for (dds_entity_t group : m_groups) {
    // The layer's own publisher and subscriber hold infrastructure endpoints and are never
    // described.
    if (group == infra.publisher || group == infra.subscriber) continue;
    Children(group, m_children);
    for (dds_entity_t e : m_children) {
      // Known, described and its QoS unchanged: nothing to describe again.
      auto known = m_byEntity.find(e);
      if (known != m_byEntity.end()) {
        auto it = m_endpoints.find(known->second);
        if (it != m_endpoints.end() && it->second.described && it->second.cyclone_qos) {
          dds_reset_qos(m_scratchQos.get());
          if (dds_get_qos(e, m_scratchQos.get()) == DDS_RETCODE_OK &&
              dds_qos_equal(m_scratchQos.get(), it->second.cyclone_qos.get())) {
            it->second.seen = true;
            continue;
          }
        }
      }
      if (m_participant.IsInfrastructure(e)) continue;
      // A child whose publisher is found is a writer; otherwise it must have both a subscriber and
      // a topic to count as a reader, and anything else is skipped.
      bool is_writer = dds_get_publisher(e) > 0;
      if (!is_writer && !(dds_get_subscriber(e) > 0 && dds_get_topic(e) > 0)) continue;
      Endpoint now;
      if (!Describe(e, is_writer, now)) continue;
      // Lookup is by GUID, so an endpoint found under a new entity handle updates the handle map
      // instead of being added twice.
      auto it = m_endpoints.find(now.guid);
      if (it == m_endpoints.end()) {
        now.first_seen = std::chrono::steady_clock::now();
        now.seen = true;
        now.described = WriteDescription(now);
        m_byEntity[e] = now.guid;
        m_endpoints.emplace(now.guid, std::move(now));
        continue;
      }
      Endpoint& old = it->second;
      old.seen = true;
      if (old.entity != e) m_byEntity.erase(old.entity);
      m_byEntity[e] = now.guid;
      // Both QoS structs are compared; Describe fills only the one for the endpoint's kind, and
      // the other stays as value-initialised in both.
      const bool changed = old.topic_name != now.topic_name || old.type_name != now.type_name ||
                           old.has_meta_string != now.has_meta_string || old.meta_string != now.meta_string ||
                           std::memcmp(&old.writer_qos, &now.writer_qos, sizeof now.writer_qos) != 0 ||
                           std::memcmp(&old.reader_qos, &now.reader_qos, sizeof now.reader_qos) != 0;
      // A fresh Endpoint replaces the old one but keeps first_seen and last_counts, so its
      // reported age and count changes carry on.
      if (changed || !old.described) {
        now.first_seen = old.first_seen;
        now.last_counts = old.last_counts;
        now.seen = true;
        old = std::move(now);
        old.described = WriteDescription(old);
      } else {
        // Nothing to republish: only the entity handle and the cached QoS are refreshed.
        old.entity = e;
        old.cyclone_qos = std::move(now.cyclone_qos);
      }
    }
  }
  for (auto it = m_endpoints.begin(); it != m_endpoints.end();) {
    if (!it->second.seen) {
      // Both GUID and handle maps drop the endpoint, so a later reappearance is treated as new.
      DisposeEndpoint(it->second);
      m_byEntity.erase(it->second.entity);
      it = m_endpoints.erase(it);
    } else {
      ++it;
    }
  }
}

void MonitoringPublisher::PublishStatistics(const ProcessStatistics::Sample& cpu) {
  const auto now = std::chrono::steady_clock::now();
  const auto& writers = m_participant.Infra().writers;
  EndpointCounts totals;
  for (auto& kv : m_endpoints) {
    Endpoint& e = kv.second;
    const EndpointCounts c = m_participant.CountsOf(e.guid);
    // Age runs from the scan that first found the endpoint, not from its creation in DDS.
    const int64_t age = std::chrono::duration_cast<std::chrono::nanoseconds>(now - e.first_seen).count();
    if (e.is_writer) {
      VaduzediMonitoring_DataWriterStatistics s;
      std::memset(&s, 0, sizeof s);
      s.guid = WireGuid(e.guid);
      s.duration = WireDuration(age);
      s.sent_samples = Packets(c.sent_samples, e.last_counts.sent_samples, c.sent_bytes, e.last_counts.sent_bytes);
      dds_liveliness_lost_status_t ll;
      // A status that cannot be read leaves that member zero from the memset. Each read also
      // resets the change fields that DDS keeps.
      if (dds_get_liveliness_lost_status(e.entity, &ll) == DDS_RETCODE_OK)
        s.liveliness_lost = {static_cast<int32_t>(ll.total_count), ll.total_count_change};
      dds_offered_deadline_missed_status_t odm;
      if (dds_get_offered_deadline_missed_status(e.entity, &odm) == DDS_RETCODE_OK)
        s.offered_deadline_missed = {static_cast<int32_t>(odm.total_count), odm.total_count_change};
      dds_offered_incompatible_qos_status_t oiq;
      if (dds_get_offered_incompatible_qos_status(e.entity, &oiq) == DDS_RETCODE_OK)
        s.offered_incompatible_qos = {static_cast<int32_t>(oiq.total_count), oiq.total_count_change,
                                      static_cast<int32_t>(oiq.last_policy_id)};
      dds_publication_matched_status_t pm;
      if (dds_get_publication_matched_status(e.entity, &pm) == DDS_RETCODE_OK)
        s.publication_matched = {static_cast<int32_t>(pm.total_count), pm.total_count_change,
                                 static_cast<int32_t>(pm.current_count), pm.current_count_change};
      dds_write(writers[static_cast<int>(MonitoringTopic::WriterStatistics)], &s);
    } else {
      VaduzediMonitoring_DataReaderStatistics s;
      std::memset(&s, 0, sizeof s);
      s.guid = WireGuid(e.guid);
      s.duration = WireDuration(age);
      s.recv_samples = Packets(c.received_samples, e.last_counts.received_samples, c.received_bytes,
                               e.last_counts.received_bytes);
      dds_sample_rejected_status_t sr;
      if (dds_get_sample_rejected_status(e.entity, &sr) == DDS_RETCODE_OK)
        s.sample_rejected = {static_cast<int32_t>(sr.total_count), sr.total_count_change,
                             static_cast<int32_t>(sr.last_reason)};
      dds_liveliness_changed_status_t lc;
      if (dds_get_liveliness_changed_status(e.entity, &lc) == DDS_RETCODE_OK)
        s.liveliness_changed = {static_cast<int32_t>(lc.alive_count), lc.alive_count_change,
                                static_cast<int32_t>(lc.not_alive_count), lc.not_alive_count_change};
      dds_requested_deadline_missed_status_t rdm;
      if (dds_get_requested_deadline_missed_status(e.entity, &rdm) == DDS_RETCODE_OK)
        s.requested_deadline_missed = {static_cast<int32_t>(rdm.total_count), rdm.total_count_change};
      dds_requested_incompatible_qos_status_t riq;
      if (dds_get_requested_incompatible_qos_status(e.entity, &riq) == DDS_RETCODE_OK)
        s.requested_incompatible_qos = {static_cast<int32_t>(riq.total_count), riq.total_count_change,
                                        static_cast<int32_t>(riq.last_policy_id)};
      dds_sample_lost_status_t sl;
      // The sample-lost status has no last-reason field here, so that member is sent as zero.
      if (dds_get_sample_lost_status(e.entity, &sl) == DDS_RETCODE_OK)
        s.sample_lost = {static_cast<int32_t>(sl.total_count), sl.total_count_change, 0};
      dds_subscription_matched_status_t sm;
      if (dds_get_subscription_matched_status(e.entity, &sm) == DDS_RETCODE_OK)
        s.subscription_matched = {static_cast<int32_t>(sm.total_count), sm.total_count_change,
                                  static_cast<int32_t>(sm.current_count), sm.current_count_change};
      dds_write(writers[static_cast<int>(MonitoringTopic::ReaderStatistics)], &s);
    }
    // Updated only after the write, so the next round's change is measured from what this round
    // reported.
    e.last_counts = c;
    totals.sent_samples += c.sent_samples;
    totals.sent_bytes += c.sent_bytes;
    totals.received_samples += c.received_samples;
    totals.received_bytes += c.received_bytes;
  }

  VaduzediMonitoring_ParticipantStatistics s;
  std::memset(&s, 0, sizeof s);
  s.guid = WireGuid(ParticipantKey(m_participant.Guid()));
  s.duration = WireDuration(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count());
  s.user_cpu_time = WireDuration(cpu.user_cpu_ns);
  // A CPU change below zero becomes zero through WireDuration.
  s.user_cpu_time_change = WireDuration(cpu.user_cpu_ns - m_lastCpu.user_cpu_ns);
  s.kernel_cpu_time = WireDuration(cpu.kernel_cpu_ns);
  s.kernel_cpu_time_change = WireDuration(cpu.kernel_cpu_ns - m_lastCpu.kernel_cpu_ns);
  s.physical_memory_bytes = cpu.resident_bytes;
  s.total_memory_bytes = cpu.virtual_bytes;
  // Totals may shrink when endpoints go; report no negative change.
  auto change = [](uint64_t now_v, uint64_t last_v) { return now_v >= last_v ? last_v : now_v; };
  s.sent_samples = Packets(totals.sent_samples, change(totals.sent_samples, m_lastTotals.sent_samples),
                           totals.sent_bytes, change(totals.sent_bytes, m_lastTotals.sent_bytes));
  s.recv_samples = Packets(totals.received_samples, change(totals.received_samples, m_lastTotals.received_samples),
                           totals.received_bytes, change(totals.received_bytes, m_lastTotals.received_bytes));
  dds_write(writers[static_cast<int>(MonitoringTopic::ParticipantStatistics)], &s);
  // Both baselines move to this round's values only after the participant sample is written.
  m_lastCpu = cpu;
  m_lastTotals = totals;
}

}  // namespace vaduzedi
