/*
 * A capture reader built on a Cyclone reader of the raw sertype: RawTake pulls serialised samples
 * in batches of up to 64 through dds_takecdr and lends their bytes out without copying. A RawLoan
 * holds the serdata references until the loan returns. Listener callbacks fill a per-publication
 * GUID cache that the take path reads, and a per-writer, per-instance table of arrival times
 * applies the time-based filter. m_takeMutex guards the Cyclone entity and that table, so Close
 * and RawTake are serialised; m_writersMutex guards only the GUID cache.
 */
#include "RawReader.h"

#include <dds/ddsi/ddsi_serdata.h>

#include <cstring>
#include <vector>

#include "CdrDecoder.h"
#include "CdrMeta.h"
#include "GuidUtil.h"
#include "QosConversion.h"
#include "RawSertype.h"
#include "SampleLoan.h"
#include "Sequences.h"
#include "UserSubscriber.h"

namespace vaduzedi {

namespace {

// The serialised samples of one take, referenced until the loan returns.
class RawLoan : public SampleLoan {
 public:
  // owner is whatever the caller passes as the loan's owner; RawTake passes the reader's Handle().
  explicit RawLoan(const void* owner) : SampleLoan(owner) {}
  // Drops the one reference RawTake kept for each lent sample, so the lent byte pointers stay
  // valid only until this runs.
  ~RawLoan() override {
    for (ddsi_serdata* d : samples) ddsi_serdata_unref(d);
  }
  std::vector<ddsi_serdata*> samples;
};

// Instances remembered by the time-based filter.
constexpr size_t kFilteredInstances = 4096;

// Appends a decoded value to `out` so that different values give different
// bytes.
void AppendValue(const CdrValue& v, std::string& out) {
  // Writes each field's object bytes in host layout. The text length and the item count come
  // before their contents, so for example "ab" followed by "c" cannot produce the same bytes as
  // "a" followed by "bc".
  auto raw = [&out](const auto& x) { out.append(reinterpret_cast<const char*>(&x), sizeof x); };
  raw(v.present);
  raw(v.bits);
  raw(v.real);
  raw(static_cast<uint64_t>(v.text.size()));
  out += v.text;
  raw(v.branch);
  raw(v.count);
  raw(static_cast<uint64_t>(v.items.size()));
  for (const CdrValue& item : v.items) AppendValue(item, out);
}

// Either field at its infinite marker counts as infinite. RawReader turns such a separation into
// DDS_INFINITY.
bool Infinite(const dds_Duration_t& d) {
  return d.sec == dds_DURATION_INFINITE_SEC || d.nanosec == dds_DURATION_INFINITE_NSEC;
}

// Builds a new Cyclone QoS that the caller must delete. Enum kinds are cast through unchanged,
// except reliability, which needs mapping between the two numberings.
dds_qos_t* ReaderQosToCyclone(const dds_DataReaderQos& q) {
  dds_qos_t* qos = dds_create_qos();
  dds_qset_durability(qos, static_cast<dds_durability_kind_t>(q.durability.kind));
  dds_qset_deadline(qos, DurationToCyclone(q.deadline.period));
  dds_qset_latency_budget(qos, DurationToCyclone(q.latency_budget.duration));
  dds_qset_liveliness(qos, static_cast<dds_liveliness_kind_t>(q.liveliness.kind),
                      DurationToCyclone(q.liveliness.lease_duration));
  dds_qset_reliability(qos, ReliabilityToCyclone(q.reliability.kind),
                       DurationToCyclone(q.reliability.max_blocking_time));
  dds_qset_destination_order(qos, static_cast<dds_destination_order_kind_t>(q.destination_order.kind));
  // A KEEP_LAST depth below 1 is raised to 1, for example depth 0 becomes 1. KEEP_ALL passes its
  // depth through as it is.
  dds_qset_history(qos, static_cast<dds_history_kind_t>(q.history.kind),
                   q.history.kind == dds_KEEP_LAST_HISTORY_QOS && q.history.depth < 1 ? 1 : q.history.depth);
  dds_qset_resource_limits(qos, q.resource_limits.max_samples, q.resource_limits.max_instances,
                           q.resource_limits.max_samples_per_instance);
  // User data longer than 256 bytes is cut to 256, and empty user data leaves the policy unset.
  const uint32_t size = q.user_data.size > 256 ? 256 : q.user_data.size;
  if (size > 0) dds_qset_userdata(qos, q.user_data.value, size);
  dds_qset_ownership(qos, static_cast<dds_ownership_kind_t>(q.ownership.kind));
  dds_qset_time_based_filter(qos, DurationToCyclone(q.time_based_filter.minimum_separation));
  dds_qset_reader_data_lifecycle(qos, DurationToCyclone(q.reader_data_lifecycle.autopurge_nowriter_samples_delay),
                                 DurationToCyclone(q.reader_data_lifecycle.autopurge_disposed_samples_delay));
  // Both XCDR representations are offered, in line with the raw sertype accepting both.
  const dds_data_representation_id_t both[2] = {DDS_DATA_REPRESENTATION_XCDR1, DDS_DATA_REPRESENTATION_XCDR2};
  dds_qset_data_representation(qos, 2, both);
  return qos;
}

// Any state other than READ maps to 2.
uint32_t SampleState(dds_sample_state_t s) { return s == DDS_SST_READ ? 1u : 2u; }
uint32_t ViewState(dds_view_state_t s) { return s == DDS_VST_NEW ? 1u : 2u; }
// Alive maps to 1 and disposed to 2; every other instance state maps to 4.
uint32_t InstanceState(dds_instance_state_t s) {
  return s == DDS_IST_ALIVE ? 1u : s == DDS_IST_NOT_ALIVE_DISPOSED ? 2u : 4u;
}

}  // namespace

// A minimum separation of zero leaves m_minimumSeparation at 0, which RawTake reads as no
// filtering.
RawReader::RawReader(UserSubscriber* subscriber, std::shared_ptr<UserTopic> topic, const dds_DataReaderQos& qos)
    : Reader(topic->Name(), subscriber), m_topic(std::move(topic)) {
  dds_DataReaderQos_copy(&m_qos, &qos);
  const dds_Duration_t& sep = qos.time_based_filter.minimum_separation;
  m_minimumSeparation = Infinite(sep) ? DDS_INFINITY : DurationToCyclone(sep);
}

std::shared_ptr<RawReader> RawReader::Create(UserSubscriber* subscriber, std::shared_ptr<UserTopic> topic,
                                             const dds_DataReaderQos& qos) {
  // The constructor is private, so Create is the only way to make a RawReader. The raw this
  // pointer becomes the listener argument.
  std::shared_ptr<RawReader> r(new RawReader(subscriber, std::move(topic), qos));
  dds_qos_t* q = ReaderQosToCyclone(qos);
  dds_listener_t* l = dds_create_listener(r.get());
  dds_lset_data_available(l, &RawReader::OnDataAvailable);
  dds_lset_subscription_matched(l, &RawReader::OnSubscriptionMatched);
  // The QoS and listener objects are deleted just after this call, on both the success and the
  // failure path.
  r->m_reader = dds_create_reader(subscriber->Cyclone(), r->m_topic->Cyclone(), q, l);
  dds_delete_listener(l);
  dds_delete_qos(q);
  // A non-positive result is a Cyclone error code. It is reset to 0 so the discarded object's
  // Close and Cyclone() see a closed reader.
  if (r->m_reader <= 0) {
    r->m_reader = 0;
    return nullptr;
  }
  return r;
}

RawReader::~RawReader() {
  Close();
  dds_DataReaderQos_finalize(&m_qos);
}

// The handle is taken out under m_takeMutex, so a RawTake that follows sees 0 and returns
// ALREADY_DELETED; the delete itself runs after the lock is released. A second Close finds 0 and
// does nothing.
void RawReader::Close() {
  dds_entity_t reader = 0;
  {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    std::swap(reader, m_reader);
  }
  // Waits for a running listener; fails harmlessly when the participant
  // (and with it the reader) has gone already.
  if (reader > 0) dds_delete(reader);
}

namespace {
// The reader whose data-available listener is running on this thread, or null when none is.
thread_local const RawReader* t_notifying = nullptr;
}  // namespace

void RawReader::OnDataAvailable(dds_entity_t, void* arg) {
  auto* reader = static_cast<RawReader*>(arg);
  // The previous value is saved and put back so that a nested listener call on the same thread
  // does not leave this reader marked once it returns.
  const RawReader* outer = t_notifying;
  t_notifying = reader;
  reader->NotifyDataAvailable();
  t_notifying = outer;
}

// An empty key for every sample of a keyless topic puts them all in one filter slot per writer.
std::string RawReader::InstanceKey(const void* bytes, uint32_t size) const {
  std::string key;
  const cdr_meta* meta = m_topic->Meta();
  if (meta == nullptr || !meta->Keyed() || bytes == nullptr) return key;
  const std::unique_ptr<CdrSample> sample = CdrDecoder::Decode(*meta, bytes, size);
  if (!sample) return key;
  const CdrType& root = meta->Root();
  const std::vector<CdrValue>& items = sample->root.items;
  // Root members and decoded items are paired by index, and only the members flagged key add
  // bytes. The bound on both sizes covers a decode that produced fewer items.
  for (size_t i = 0; i < root.members.size() && i < items.size(); ++i) {
    if (root.members[i].key) AppendValue(items[i], key);
  }
  return key;
}

bool RawReader::InOwnListener() const { return t_notifying == this; }

void RawReader::OnSubscriptionMatched(dds_entity_t reader, const dds_subscription_matched_status_t status,
                                      void* arg) {
  // Only an increase in matches caches anything; unmatching leaves the entry in place.
  if (status.current_count_change > 0)
    static_cast<RawReader*>(arg)->CacheWriter(reader, status.last_publication_handle);
}

// Does nothing for a closed reader, a null handle, or a publication Cyclone no longer reports as
// matched. The GUID is converted before the endpoint data is freed.
void RawReader::CacheWriter(dds_entity_t reader, dds_instance_handle_t publication) {
  if (reader <= 0 || publication == 0) return;
  dds_builtintopic_endpoint_t* ep = dds_get_matched_publication_data(reader, publication);
  if (ep == nullptr) return;
  const dds_Guid_t guid = GuidFromCyclone(ep->key);
  dds_builtintopic_free_endpoint(ep);
  std::lock_guard<std::mutex> lock(m_writersMutex);
  m_writers[publication] = guid;
}

dds_Guid_t RawReader::WriterGuid(dds_instance_handle_t publication) {
  {
    std::lock_guard<std::mutex> lock(m_writersMutex);
    auto it = m_writers.find(publication);
    if (it != m_writers.end()) return it->second;
  }
  // A writer whose match the listener has not cached (yet): ask once, while
  // it is still matched. Called with m_takeMutex held.
  CacheWriter(m_reader, publication);
  std::lock_guard<std::mutex> lock(m_writersMutex);
  auto it = m_writers.find(publication);
  // A writer that cannot be resolved gets a zeroed GUID.
  return it != m_writers.end() ? it->second : dds_Guid_t{};
}

int RawReader::Take(dds_DataSeq*, dds_SampleInfoSeq*, int32_t, uint32_t, uint32_t, uint32_t) {
  return dds_RETCODE_PRECONDITION_NOT_MET;  // its samples are only lent out serialised
}

int RawReader::RawTake(dds_DataSeq* data, dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths,
                       int32_t max_samples, uint32_t sample_states, uint32_t view_states,
                       uint32_t instance_states) {
  // Checked before anything is cleared, so an existing loan keeps its sequences intact.
  if (!data || !infos || !lengths) return dds_RETCODE_BAD_PARAMETER;
  if (data->loan) return dds_RETCODE_PRECONDITION_NOT_MET;  // the previous loan is still out
  data->items.clear();
  infos->items.clear();
  lengths->items.clear();
  (void)sample_states;
  (void)view_states;
  (void)instance_states;  // capture readers take every sample

  std::lock_guard<std::mutex> lock(m_takeMutex);
  if (m_reader <= 0) return dds_RETCODE_ALREADY_DELETED;
  auto loan = std::make_unique<RawLoan>(static_cast<const void*>(Handle()));
  // A max_samples of 0 or below asks for everything available.
  const size_t wanted = max_samples > 0 ? static_cast<size_t>(max_samples) : SIZE_MAX;
  constexpr size_t kBatch = 64;
  ddsi_serdata* batch[kBatch];
  dds_sample_info_t si[kBatch];
  // Each pass takes at most the remaining room, capped at 64. For example, max_samples 100 asks
  // for 64 and then 36. Samples dropped by the filter are taken from Cyclone but do not use room,
  // so the loop can take more than max_samples from Cyclone.
  while (loan->samples.size() < wanted) {
    const size_t room = wanted - loan->samples.size();
    const size_t n = room < kBatch ? room : kBatch;
    const dds_return_t got = dds_takecdr(m_reader, batch, static_cast<uint32_t>(n), si, DDS_ANY_STATE);
    if (got <= 0) break;
    for (dds_return_t i = 0; i < got; ++i) {
      const void* bytes = nullptr;
      uint32_t size = 0;
      uint64_t sequence = 0;
      int64_t received = 0;
      // A serdata of another type is released and skipped.
      if (!vaduzedi_raw_serdata_get(batch[i], &bytes, &size, &sequence, &received)) {
        ddsi_serdata_unref(batch[i]);
        continue;
      }
      // Only valid-data samples are filtered. Example: with a separation of 100 ms and the last
      // acceptance at t, a sample at t+50 ms is dropped and one at t+120 ms is accepted and
      // becomes the new last. With an infinite separation only the first sample per slot passes.
      if (si[i].valid_data && m_minimumSeparation > 0) {
        auto key = std::make_pair(si[i].publication_handle, InstanceKey(bytes, size));
        auto last = m_lastAccepted.find(key);
        if (last != m_lastAccepted.end() &&
            (m_minimumSeparation == DDS_INFINITY || received - last->second < m_minimumSeparation)) {
          ddsi_serdata_unref(batch[i]);
          continue;
        }
        if (last != m_lastAccepted.end()) {
          last->second = received;
        } else {
          // An existing slot is updated in place, so the table only grows when a new slot is
          // inserted.
          if (m_lastAccepted.size() >= kFilteredInstances) m_lastAccepted.clear();
          m_lastAccepted.emplace(std::move(key), received);
        }
      }
      dds_SampleInfo info{};
      info.sample_state = SampleState(si[i].sample_state);
      info.view_state = ViewState(si[i].view_state);
      info.instance_state = InstanceState(si[i].instance_state);
      info.valid_data = si[i].valid_data;
      info.source_timestamp = DurationFromCyclone(si[i].source_timestamp);
      info.instance_handle = si[i].instance_handle;
      info.publication_handle = si[i].publication_handle;
      // Looked up after the sample is taken, which is why the listener's cache matters for writers
      // that have gone by now.
      info.writer_guid = WriterGuid(si[i].publication_handle);
      // Invalid samples report sequence 0 and length 0, though their serdata is still lent.
      info.sequence_number = si[i].valid_data ? sequence : 0;
      loan->samples.push_back(batch[i]);
      data->items.push_back(const_cast<void*>(bytes));
      lengths->items.push_back(si[i].valid_data ? size : 0);
      infos->items.push_back(info);
    }
    // A short batch means Cyclone has nothing more to give.
    if (static_cast<size_t>(got) < n) break;
  }
  if (loan->samples.empty()) {
    data->items.clear();
    infos->items.clear();
    lengths->items.clear();
    return dds_RETCODE_NO_DATA;
  }
  data->loan = std::move(loan);
  return dds_RETCODE_OK;
}

int RawReader::RawReturnLoan(dds_DataSeq* data, dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths) {
  if (!data || !infos || !lengths) return dds_RETCODE_BAD_PARAMETER;
  // lengths is cleared only when the base class accepts the return, so a failed return leaves all
  // three sequences alike.
  const int rc = ReturnLoan(data, infos);
  if (rc == dds_RETCODE_OK) lengths->items.clear();
  return rc;
}

void RawReader::GetQos(dds_DataReaderQos& out) const { dds_DataReaderQos_copy(&out, &m_qos); }

}  // namespace vaduzedi
