// Translation between Cyclone's QoS and the API's records (kinds in the
// API's numbering), and the round trip through the monitoring wire types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QosConversion.h"
#include "QosDefaults.h"

using namespace vaduzedi;

namespace {

// Pairs one Cyclone reliability kind with the API kind it must map to; the API numbers best effort
// 1 and reliable 2, so the two enumerations cannot be cast into each other.
struct ReliabilityCase {
  dds_reliability_kind_t cyclone;
  dds_ReliabilityQosPolicyKind api;
};

// Parameterised fixture: each instance runs TranslatesBothWays on one pair, checking both
// directions.
class Reliability : public testing::TestWithParam<ReliabilityCase> {};

}  // namespace

TEST_P(Reliability, TranslatesBothWays) {
  EXPECT_EQ(ReliabilityFromCyclone(GetParam().cyclone), GetParam().api);
  EXPECT_EQ(ReliabilityToCyclone(GetParam().api), GetParam().cyclone);
}

// Both kinds Cyclone has are listed, so each direction is checked for every reliability value.
INSTANTIATE_TEST_SUITE_P(Layer, Reliability,
                         testing::Values(ReliabilityCase{DDS_RELIABILITY_BEST_EFFORT, dds_BEST_EFFORT_RELIABILITY_QOS},
                                         ReliabilityCase{DDS_RELIABILITY_RELIABLE, dds_RELIABLE_RELIABILITY_QOS}));

TEST(QosConversion, DurationsIncludingInfinity) {
  // DDS_INFINITY must become the API's pair of infinite constants, not a huge finite second count.
  EXPECT_EQ(DurationFromCyclone(DDS_INFINITY).sec, dds_DURATION_INFINITE_SEC);
  EXPECT_EQ(DurationFromCyclone(DDS_INFINITY).nanosec, dds_DURATION_INFINITE_NSEC);
  // A Cyclone duration is a nanosecond count: 2 s plus 5 ns splits into sec 2 and nanosec 5, and
  // converts back to the same count.
  dds_Duration_t d = DurationFromCyclone(DDS_SECS(2) + 5);
  EXPECT_EQ(d.sec, 2);
  EXPECT_EQ(d.nanosec, 5u);
  EXPECT_EQ(DurationToCyclone(d), DDS_SECS(2) + 5);
  EXPECT_EQ(DurationToCyclone(dds_Duration_t{dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC}), DDS_INFINITY);
  // A negative API duration converts to zero, not to a negative nanosecond count.
  EXPECT_EQ(DurationToCyclone(dds_Duration_t{-5, 0}), 0);
}

TEST(QosConversion, WriterQosFromCyclone) {
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_BEST_EFFORT, DDS_MSECS(250));
  dds_qset_durability(q, DDS_DURABILITY_TRANSIENT);
  dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 7);
  dds_qset_liveliness(q, DDS_LIVELINESS_MANUAL_BY_TOPIC, DDS_SECS(3));
  dds_qset_ownership(q, DDS_OWNERSHIP_EXCLUSIVE);
  dds_qset_ownership_strength(q, 42);
  dds_qset_destination_order(q, DDS_DESTINATIONORDER_BY_SOURCE_TIMESTAMP);
  dds_qset_deadline(q, DDS_MSECS(1500));
  dds_qset_resource_limits(q, 10, 20, 30);
  // Transport priority is signed and must keep its sign through the translation.
  dds_qset_transport_priority(q, -3);
  std::string big(300, 'u');
  // 300 bytes exceed the record's 256-byte user data, so the translation keeps only the first 256.
  dds_qset_userdata(q, big.data(), big.size());
  dds_DataWriterQos w;
  WriterQosFromCyclone(q, w);
  dds_delete_qos(q);
  EXPECT_EQ(w.reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
  // 250 ms becomes sec 0 and nanosec 250000000.
  EXPECT_EQ(w.reliability.max_blocking_time.nanosec, 250000000u);
  EXPECT_EQ(w.durability.kind, dds_TRANSIENT_DURABILITY_QOS);
  EXPECT_EQ(w.history.kind, dds_KEEP_ALL_HISTORY_QOS);
  EXPECT_EQ(w.liveliness.kind, dds_MANUAL_BY_TOPIC_LIVELINESS_QOS);
  EXPECT_EQ(w.liveliness.lease_duration.sec, 3);
  EXPECT_EQ(w.ownership.kind, dds_EXCLUSIVE_OWNERSHIP_QOS);
  EXPECT_EQ(w.ownership_strength.value, 42);
  EXPECT_EQ(w.destination_order.kind, dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS);
  // 1500 ms splits into 1 s and 500000000 ns.
  EXPECT_EQ(w.deadline.period.sec, 1);
  EXPECT_EQ(w.deadline.period.nanosec, 500000000u);
  EXPECT_EQ(w.resource_limits.max_samples, 10);
  // Cyclone takes the limits as max samples, max instances, max samples per instance, so 30 lands
  // in the last field.
  EXPECT_EQ(w.resource_limits.max_samples_per_instance, 30);
  EXPECT_EQ(w.transport_priority.value, -3);
  EXPECT_EQ(w.user_data.size, 256u);  // cut to the record
  // Absent policies: the DCPS defaults (a writer is reliable).
  dds_DataWriterQos d;
  // A null QoS means no policy is set; the result must equal the layer's writer default byte for
  // byte, reserved bytes included.
  WriterQosFromCyclone(nullptr, d);
  EXPECT_EQ(std::memcmp(&d, &vaduzedi_DataWriterQos_default, sizeof d), 0);
  EXPECT_EQ(d.reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
}

TEST(QosConversion, ReaderQosFromCycloneDefaultsToBestEffort) {
  dds_DataReaderQos r;
  ReaderQosFromCyclone(nullptr, r);
  // Unlike a writer, a reader with no policies set is best effort.
  EXPECT_EQ(std::memcmp(&r, &dds_DATAREADER_QOS_DEFAULT_VALUE, sizeof r), 0);
  EXPECT_EQ(r.reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
  dds_qset_time_based_filter(q, DDS_MSECS(100));
  // The same record r is reused; the set policies must overwrite what the null conversion left.
  ReaderQosFromCyclone(q, r);
  dds_delete_qos(q);
  EXPECT_EQ(r.reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
  EXPECT_EQ(r.time_based_filter.minimum_separation.nanosec, 100000000u);
}

TEST(QosConversion, WireRoundTripKeepsEveryPolicy) {
  dds_DataWriterQos w = vaduzedi_DataWriterQos_default;
  w.durability.kind = dds_PERSISTENT_DURABILITY_QOS;
  w.durability_service.history_depth = 9;
  w.history.depth = 5;
  w.ownership_strength.value = 7;
  w.lifespan.duration = dds_Duration_t{4, 2};
  w.user_data.size = 3;
  std::memcpy(w.user_data.value, "abc", 3);
  w.writer_data_lifecycle.autodispose_unregistered_instances = false;
  VaduzediMonitoring_WriterQos wire;
  // The memcmp below compares whole records while back starts uninitialised, so the wire
  // conversions must fill every byte, reserved bytes included.
  WriterQosToWire(w, wire);
  dds_DataWriterQos back;
  WriterQosFromWire(wire, back);
  EXPECT_EQ(std::memcmp(&back, &w, sizeof w), 0);

  // Reader fields absent from the writer record are changed too, so the reader path is checked on
  // its own.
  dds_DataReaderQos r = dds_DATAREADER_QOS_DEFAULT_VALUE;
  r.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  r.time_based_filter.minimum_separation = dds_Duration_t{0, 100000000};
  r.reader_data_lifecycle.autopurge_disposed_samples_delay = dds_Duration_t{1, 0};
  r.user_data.size = 2;
  std::memcpy(r.user_data.value, "xy", 2);
  VaduzediMonitoring_ReaderQos rwire;
  ReaderQosToWire(r, rwire);
  dds_DataReaderQos rback;
  ReaderQosFromWire(rwire, rback);
  EXPECT_EQ(std::memcmp(&rback, &r, sizeof r), 0);
}

TEST(QosConversion, OversizedWireUserDataIsCut) {
  std::vector<uint8_t> bytes(1000, 0x5a);
  // The sequence claims 1000 bytes, more than the 256 a user data record holds.
  dds_sequence_octet seq{static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()), bytes.data(), false};
  dds_UserDataQosPolicy out;
  UserDataFromWire(seq, out);
  EXPECT_EQ(out.size, 256u);
  // The last kept byte still carries the source value, so the cut keeps the first 256 bytes rather
  // than clearing them.
  EXPECT_EQ(out.value[255], 0x5a);
}
