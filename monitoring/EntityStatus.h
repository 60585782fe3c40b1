#pragma once

// Counter records of the registry. Their field order and widths are those of
// the matching members of the monitoring records, which the handlers copy
// into them whole. DDSMonitoring_PacketStatistics (count, count_change,
// bytes, bytes_change; unsigned 64-bit each) comes from the middleware header.

#include <cstdint>

#include <vaduzedi.h>

struct CountAndChange {
  int32_t count = 0;
  int32_t change = 0;
};

struct OfferedIncompatibleQosStatusStatistics {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t last_policy_id = 0;
};

struct PublicationMatchedStatusStatistics {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t current_count = 0;
  int32_t current_count_change = 0;
};

struct SampleRejectedStatus {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t last_reason = 0;  // 0 not rejected, 1 instances, 2 samples, 3 samples per instance
};

struct LivelinessChangedStatus {
  int32_t alive_count = 0;
  int32_t alive_count_change = 0;
  int32_t not_alive_count = 0;
  int32_t not_alive_count_change = 0;
};

struct RequestedIncompatibleQosStatus {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t last_policy_id = 0;
};

struct SampleLostStatus {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t last_reason = 0;
};

struct SubscriptionMatchedStatus {
  int32_t total_count = 0;
  int32_t total_count_change = 0;
  int32_t current_count = 0;
  int32_t current_count_change = 0;
};

static_assert(sizeof(CountAndChange) == 8, "CountAndChange");
static_assert(sizeof(OfferedIncompatibleQosStatusStatistics) == 12, "OfferedIncompatibleQosStatusStatistics");
static_assert(sizeof(PublicationMatchedStatusStatistics) == 16, "PublicationMatchedStatusStatistics");
static_assert(sizeof(SampleRejectedStatus) == 12, "SampleRejectedStatus");
static_assert(sizeof(LivelinessChangedStatus) == 16, "LivelinessChangedStatus");
static_assert(sizeof(RequestedIncompatibleQosStatus) == 12, "RequestedIncompatibleQosStatus");
static_assert(sizeof(SampleLostStatus) == 12, "SampleLostStatus");
static_assert(sizeof(SubscriptionMatchedStatus) == 16, "SubscriptionMatchedStatus");
