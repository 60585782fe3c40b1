/*
 * Converts QoS between three forms: Cyclone's dds_qos_t and nanosecond durations, the layer's
 * dds_* policy structs, and the VaduzediMonitoring wire structs. The FromCyclone functions start
 * from default values and overwrite only the policies the Cyclone QoS actually holds. The ToWire
 * and FromWire functions zero the target and then copy field by field. Enum kinds pass between the
 * forms by plain casts, so each pair of enums must share its numbering.
 */
#include "QosConversion.h"

#include <cstring>

#include "QosDefaults.h"

namespace vaduzedi {

namespace {

constexpr int64_t kNsPerSec = 1000000000;

// Clears the whole policy first, so a null value gives size 0; bytes beyond sizeof out.value are
// dropped.
void CopyBytes(const void* value, size_t size, dds_UserDataQosPolicy& out) {
  std::memset(&out, 0, sizeof out);
  if (!value) return;
  size_t n = size > sizeof out.value ? sizeof out.value : size;
  std::memcpy(out.value, value, n);
  out.size = static_cast<uint32_t>(n);
}

// get is a dds_qget_* accessor that allocates the copy it returns; the copy is freed even when the
// getter reports nothing, in which case value is still null.
template <class Getter>
void OpaqueFromCyclone(const dds_qos_t* qos, dds_UserDataQosPolicy& out, Getter get) {
  void* value = nullptr;
  size_t size = 0;
  std::memset(&out, 0, sizeof out);
  if (qos && get(qos, &value, &size)) CopyBytes(value, size, out);
  dds_free(value);
}

// Caps a wire user-data length at 256, so 300 becomes 256.
uint32_t ClampSize(uint32_t size) { return size > 256 ? 256 : size; }

// Field-by-field conversion in both directions, with no range checks.
dds_Duration_t Wire(const VaduzediMonitoring_Duration& d) { return dds_Duration_t{d.sec, d.nanosec}; }
VaduzediMonitoring_Duration Wire(const dds_Duration_t& d) { return VaduzediMonitoring_Duration{d.sec, d.nanosec}; }

}  // namespace

// Cyclone's infinity, or any count of whole seconds at or above the layer's infinite-second value,
// gives the infinite duration. Negative values become zero. For example, 2500000000 ns gives {2,
// 500000000}.
dds_Duration_t DurationFromCyclone(dds_duration_t d) {
  if (d == DDS_INFINITY || d / kNsPerSec >= dds_DURATION_INFINITE_SEC)
    return dds_Duration_t{dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC};
  if (d < 0) d = 0;
  return dds_Duration_t{static_cast<int32_t>(d / kNsPerSec), static_cast<uint32_t>(d % kNsPerSec)};
}

// Inverse of DurationFromCyclone. Negative seconds give 0, and nanoseconds are clamped to
// 999999999, so {1, 2000000000} becomes 1999999999 ns. Any int32 second count times 1e9 fits in
// int64.
dds_duration_t DurationToCyclone(const dds_Duration_t& d) {
  if (d.sec == dds_DURATION_INFINITE_SEC) return DDS_INFINITY;
  if (d.sec < 0) return 0;
  uint32_t ns = d.nanosec >= kNsPerSec ? static_cast<uint32_t>(kNsPerSec - 1) : d.nanosec;
  return static_cast<dds_duration_t>(d.sec) * kNsPerSec + ns;
}

dds_ReliabilityQosPolicyKind ReliabilityFromCyclone(dds_reliability_kind_t kind) {
  // Every kind other than reliable maps to best effort.
  return kind == DDS_RELIABILITY_RELIABLE ? dds_RELIABLE_RELIABILITY_QOS : dds_BEST_EFFORT_RELIABILITY_QOS;
}

dds_reliability_kind_t ReliabilityToCyclone(dds_ReliabilityQosPolicyKind kind) {
  return kind == dds_RELIABLE_RELIABILITY_QOS ? DDS_RELIABILITY_RELIABLE : DDS_RELIABILITY_BEST_EFFORT;
}

void UserDataFromCyclone(const dds_qos_t* qos, dds_UserDataQosPolicy& out) {
  OpaqueFromCyclone(qos, out, dds_qget_userdata);
}
void TopicDataFromCyclone(const dds_qos_t* qos, dds_TopicDataQosPolicy& out) {
  OpaqueFromCyclone(qos, out, dds_qget_topicdata);
}
void GroupDataFromCyclone(const dds_qos_t* qos, dds_GroupDataQosPolicy& out) {
  OpaqueFromCyclone(qos, out, dds_qget_groupdata);
}

// An empty result when qos is null or holds no partition; null names are skipped, but every name
// and the array itself are freed.
std::vector<std::string> PartitionsFromCyclone(const dds_qos_t* qos) {
  std::vector<std::string> result;
  uint32_t n = 0;
  char** names = nullptr;
  if (qos && dds_qget_partition(qos, &n, &names)) {
    for (uint32_t i = 0; i < n; i++) {
      if (names[i]) result.emplace_back(names[i]);
      dds_free(names[i]);
    }
    dds_free(names);
  }
  return result;
}

dds_PresentationQosPolicy PresentationFromCyclone(const dds_qos_t* qos) {
  // The defaults are instance scope, not coherent and not ordered, used when qos is null or has no
  // presentation policy.
  dds_PresentationQosPolicy out{dds_INSTANCE_PRESENTATION_QOS, false, false};
  dds_presentation_access_scope_kind_t scope;
  bool coherent = false, ordered = false;
  if (qos && dds_qget_presentation(qos, &scope, &coherent, &ordered)) {
    out.access_scope = static_cast<dds_PresentationQosPolicyAccessScopeKind>(scope);
    out.coherent_access = coherent;
    out.ordered_access = ordered;
  }
  return out;
}

// Policies shared by readers and writers, filled into the given members.
namespace {

// Points into either a writer or a reader QoS, so one function fills the policies both share.
struct CommonPolicies {
  dds_DurabilityQosPolicy* durability;
  dds_DeadlineQosPolicy* deadline;
  dds_LatencyBudgetQosPolicy* latency_budget;
  dds_LivelinessQosPolicy* liveliness;
  dds_ReliabilityQosPolicy* reliability;
  dds_DestinationOrderQosPolicy* destination_order;
  dds_HistoryQosPolicy* history;
  dds_ResourceLimitsQosPolicy* resource_limits;
  dds_UserDataQosPolicy* user_data;
  dds_OwnershipQosPolicy* ownership;
};

// Members for policies absent from qos keep the values the caller put there first. User data is
// the exception: it is always cleared before copying.
void CommonFromCyclone(const dds_qos_t* qos, const CommonPolicies& p) {
  if (!qos) return;
  dds_durability_kind_t durability;
  if (dds_qget_durability(qos, &durability))
    p.durability->kind = static_cast<dds_DurabilityQosPolicyKind>(durability);
  dds_duration_t d;
  if (dds_qget_deadline(qos, &d)) p.deadline->period = DurationFromCyclone(d);
  if (dds_qget_latency_budget(qos, &d)) p.latency_budget->duration = DurationFromCyclone(d);
  dds_liveliness_kind_t liveliness;
  if (dds_qget_liveliness(qos, &liveliness, &d)) {
    p.liveliness->kind = static_cast<dds_LivelinessQosPolicyKind>(liveliness);
    p.liveliness->lease_duration = DurationFromCyclone(d);
  }
  dds_reliability_kind_t reliability;
  if (dds_qget_reliability(qos, &reliability, &d)) {
    p.reliability->kind = ReliabilityFromCyclone(reliability);
    p.reliability->max_blocking_time = DurationFromCyclone(d);
  }
  dds_destination_order_kind_t order;
  if (dds_qget_destination_order(qos, &order))
    p.destination_order->kind = static_cast<dds_DestinationOrderQosPolicyKind>(order);
  dds_history_kind_t history;
  int32_t depth;
  if (dds_qget_history(qos, &history, &depth)) {
    p.history->kind = static_cast<dds_HistoryQosPolicyKind>(history);
    p.history->depth = depth;
  }
  int32_t a, b, c;
  // Cyclone's order is max samples, max instances, max samples per instance, matching the struct.
  if (dds_qget_resource_limits(qos, &a, &b, &c)) *p.resource_limits = dds_ResourceLimitsQosPolicy{a, b, c};
  UserDataFromCyclone(qos, *p.user_data);
  dds_ownership_kind_t ownership;
  if (dds_qget_ownership(qos, &ownership)) p.ownership->kind = static_cast<dds_OwnershipQosPolicyKind>(ownership);
}

}  // namespace

void WriterQosFromCyclone(const dds_qos_t* qos, dds_DataWriterQos& out) {
  // Starts from the layer's writer defaults, so a null qos returns exactly those defaults.
  out = vaduzedi_DataWriterQos_default;
  CommonFromCyclone(qos, CommonPolicies{&out.durability, &out.deadline, &out.latency_budget, &out.liveliness,
                                        &out.reliability, &out.destination_order, &out.history,
                                        &out.resource_limits, &out.user_data, &out.ownership});
  if (!qos) return;
  dds_duration_t d;
  dds_history_kind_t hk;
  int32_t depth, ms, mi, mspi;
  // The outputs follow Cyclone's order: cleanup delay, history kind and depth, then the three
  // resource limits.
  if (dds_qget_durability_service(qos, &d, &hk, &depth, &ms, &mi, &mspi)) {
    out.durability_service.service_cleanup_delay = DurationFromCyclone(d);
    out.durability_service.history_kind = static_cast<dds_HistoryQosPolicyKind>(hk);
    out.durability_service.history_depth = depth;
    out.durability_service.max_samples = ms;
    out.durability_service.max_instances = mi;
    out.durability_service.max_samples_per_instance = mspi;
  }
  int32_t value;
  if (dds_qget_transport_priority(qos, &value)) out.transport_priority.value = value;
  if (dds_qget_lifespan(qos, &d)) out.lifespan.duration = DurationFromCyclone(d);
  if (dds_qget_ownership_strength(qos, &value)) out.ownership_strength.value = value;
  bool autodispose;
  if (dds_qget_writer_data_lifecycle(qos, &autodispose))
    out.writer_data_lifecycle.autodispose_unregistered_instances = autodispose;
}

void ReaderQosFromCyclone(const dds_qos_t* qos, dds_DataReaderQos& out) {
  // Starts from the reader defaults, so a null qos returns them unchanged.
  out = dds_DATAREADER_QOS_DEFAULT_VALUE;
  CommonFromCyclone(qos, CommonPolicies{&out.durability, &out.deadline, &out.latency_budget, &out.liveliness,
                                        &out.reliability, &out.destination_order, &out.history,
                                        &out.resource_limits, &out.user_data, &out.ownership});
  if (!qos) return;
  dds_duration_t d, d2;
  if (dds_qget_time_based_filter(qos, &d)) out.time_based_filter.minimum_separation = DurationFromCyclone(d);
  if (dds_qget_reader_data_lifecycle(qos, &d, &d2)) {
    out.reader_data_lifecycle.autopurge_nowriter_samples_delay = DurationFromCyclone(d);
    out.reader_data_lifecycle.autopurge_disposed_samples_delay = DurationFromCyclone(d2);
  }
}

void UserDataFromWire(const dds_sequence_octet& in, dds_UserDataQosPolicy& out) {
  // A null buffer counts as no bytes, whatever _length says.
  CopyBytes(in._buffer, in._buffer ? in._length : 0, out);
}

// Copies no bytes: the buffer points into in.value, so out stays valid only while in does.
// _release is false, so the sequence does not own the buffer.
void UserDataToWire(const dds_UserDataQosPolicy& in, dds_sequence_octet& out) {
  out._maximum = out._length = ClampSize(in.size);
  out._buffer = out._length ? const_cast<uint8_t*>(in.value) : nullptr;
  out._release = false;
}

// The struct is zeroed first, so wire members not set below are zero. user_data points into in, so
// in must outlive out.
void WriterQosToWire(const dds_DataWriterQos& in, VaduzediMonitoring_WriterQos& out) {
  std::memset(&out, 0, sizeof out);
  out.durability = in.durability.kind;
  const auto& ds = in.durability_service;
  out.durability_service = VaduzediMonitoring_DurabilityService{
      Wire(ds.service_cleanup_delay), ds.history_kind, ds.history_depth, ds.max_samples, ds.max_instances,
      ds.max_samples_per_instance};
  out.deadline = Wire(in.deadline.period);
  out.latency_budget = Wire(in.latency_budget.duration);
  out.liveliness = VaduzediMonitoring_KindAndDuration{in.liveliness.kind, Wire(in.liveliness.lease_duration)};
  out.reliability = VaduzediMonitoring_KindAndDuration{in.reliability.kind, Wire(in.reliability.max_blocking_time)};
  out.destination_order = in.destination_order.kind;
  out.history = VaduzediMonitoring_KindAndDepth{in.history.kind, in.history.depth};
  out.resource_limits = VaduzediMonitoring_ResourceLimits{
      in.resource_limits.max_samples, in.resource_limits.max_instances, in.resource_limits.max_samples_per_instance};
  out.transport_priority = in.transport_priority.value;
  out.lifespan = Wire(in.lifespan.duration);
  UserDataToWire(in.user_data, out.user_data);
  out.ownership = in.ownership.kind;
  out.ownership_strength = in.ownership_strength.value;
  out.autodispose_unregistered_instances = in.writer_data_lifecycle.autodispose_unregistered_instances;
}

void ReaderQosToWire(const dds_DataReaderQos& in, VaduzediMonitoring_ReaderQos& out) {
  std::memset(&out, 0, sizeof out);
  out.durability = in.durability.kind;
  out.deadline = Wire(in.deadline.period);
  out.latency_budget = Wire(in.latency_budget.duration);
  out.liveliness = VaduzediMonitoring_KindAndDuration{in.liveliness.kind, Wire(in.liveliness.lease_duration)};
  out.reliability = VaduzediMonitoring_KindAndDuration{in.reliability.kind, Wire(in.reliability.max_blocking_time)};
  out.destination_order = in.destination_order.kind;
  out.history = VaduzediMonitoring_KindAndDepth{in.history.kind, in.history.depth};
  out.resource_limits = VaduzediMonitoring_ResourceLimits{
      in.resource_limits.max_samples, in.resource_limits.max_instances, in.resource_limits.max_samples_per_instance};
  UserDataToWire(in.user_data, out.user_data);
  out.ownership = in.ownership.kind;
  out.time_based_filter = Wire(in.time_based_filter.minimum_separation);
  out.autopurge_nowriter_samples_delay = Wire(in.reader_data_lifecycle.autopurge_nowriter_samples_delay);
  out.autopurge_disposed_samples_delay = Wire(in.reader_data_lifecycle.autopurge_disposed_samples_delay);
}

// Starts from zero rather than from defaults, so any member without a wire field stays zero.
void WriterQosFromWire(const VaduzediMonitoring_WriterQos& in, dds_DataWriterQos& out) {
  std::memset(&out, 0, sizeof out);
  out.durability.kind = static_cast<dds_DurabilityQosPolicyKind>(in.durability);
  const auto& ds = in.durability_service;
  out.durability_service.service_cleanup_delay = Wire(ds.service_cleanup_delay);
  out.durability_service.history_kind = static_cast<dds_HistoryQosPolicyKind>(ds.history_kind);
  out.durability_service.history_depth = ds.history_depth;
  out.durability_service.max_samples = ds.max_samples;
  out.durability_service.max_instances = ds.max_instances;
  out.durability_service.max_samples_per_instance = ds.max_samples_per_instance;
  out.deadline.period = Wire(in.deadline);
  out.latency_budget.duration = Wire(in.latency_budget);
  out.liveliness.kind = static_cast<dds_LivelinessQosPolicyKind>(in.liveliness.kind);
  out.liveliness.lease_duration = Wire(in.liveliness.duration);
  out.reliability.kind = static_cast<dds_ReliabilityQosPolicyKind>(in.reliability.kind);
  out.reliability.max_blocking_time = Wire(in.reliability.duration);
  out.destination_order.kind = static_cast<dds_DestinationOrderQosPolicyKind>(in.destination_order);
  out.history.kind = static_cast<dds_HistoryQosPolicyKind>(in.history.kind);
  out.history.depth = in.history.depth;
  out.resource_limits = dds_ResourceLimitsQosPolicy{in.resource_limits.max_samples, in.resource_limits.max_instances,
                                                    in.resource_limits.max_samples_per_instance};
  out.transport_priority.value = in.transport_priority;
  out.lifespan.duration = Wire(in.lifespan);
  // The user data is copied into out, so unlike ToWire the result does not depend on in's buffer.
  UserDataFromWire(in.user_data, out.user_data);
  out.ownership.kind = static_cast<dds_OwnershipQosPolicyKind>(in.ownership);
  out.ownership_strength.value = in.ownership_strength;
  out.writer_data_lifecycle.autodispose_unregistered_instances = in.autodispose_unregistered_instances;
}

// Mirrors WriterQosFromWire for the reader policies; members without a wire field stay zero.
void ReaderQosFromWire(const VaduzediMonitoring_ReaderQos& in, dds_DataReaderQos& out) {
  std::memset(&out, 0, sizeof out);
  out.durability.kind = static_cast<dds_DurabilityQosPolicyKind>(in.durability);
  out.deadline.period = Wire(in.deadline);
  out.latency_budget.duration = Wire(in.latency_budget);
  out.liveliness.kind = static_cast<dds_LivelinessQosPolicyKind>(in.liveliness.kind);
  out.liveliness.lease_duration = Wire(in.liveliness.duration);
  out.reliability.kind = static_cast<dds_ReliabilityQosPolicyKind>(in.reliability.kind);
  out.reliability.max_blocking_time = Wire(in.reliability.duration);
  out.destination_order.kind = static_cast<dds_DestinationOrderQosPolicyKind>(in.destination_order);
  out.history.kind = static_cast<dds_HistoryQosPolicyKind>(in.history.kind);
  out.history.depth = in.history.depth;
  out.resource_limits = dds_ResourceLimitsQosPolicy{in.resource_limits.max_samples, in.resource_limits.max_instances,
                                                    in.resource_limits.max_samples_per_instance};
  UserDataFromWire(in.user_data, out.user_data);
  out.ownership.kind = static_cast<dds_OwnershipQosPolicyKind>(in.ownership);
  out.time_based_filter.minimum_separation = Wire(in.time_based_filter);
  out.reader_data_lifecycle.autopurge_nowriter_samples_delay = Wire(in.autopurge_nowriter_samples_delay);
  out.reader_data_lifecycle.autopurge_disposed_samples_delay = Wire(in.autopurge_disposed_samples_delay);
}

}  // namespace vaduzedi
