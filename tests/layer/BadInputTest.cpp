// Untrusted and invalid input: network texts, oversized values, NULL and
// deleted handles. Every case gives an error code, NULL or a clamped value,
// never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BuiltinRecords.h"
#include "NetworkAddress.h"
#include "ProcessStatistics.h"
#include "vaduzedi.h"

namespace {

// One address text and the four bytes expected from it. All-zero bytes mean no usable IPv4 address
// was found.
struct AddressCase {
  const char* text;
  uint8_t expected[4];
};

// Lets gtest print a case by its text. A null text prints as "(null)" instead of being
// dereferenced.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << (c.text ? c.text : "(null)"); }

class NetworkAddresses : public testing::TestWithParam<AddressCase> {};

}  // namespace

// Compares each of the four returned bytes separately, so a failure shows which byte differs.
TEST_P(NetworkAddresses, FirstUdpv4OrZero) {
  const AddressCase& c = GetParam();
  auto ip = vaduzedi::FirstIpv4Address(c.text);
  EXPECT_EQ(ip[0], c.expected[0]);
  EXPECT_EQ(ip[1], c.expected[1]);
  EXPECT_EQ(ip[2], c.expected[2]);
  EXPECT_EQ(ip[3], c.expected[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Layer, NetworkAddresses,
    testing::Values(AddressCase{"udp/127.0.0.1:7410@1", {127, 0, 0, 1}},
                    AddressCase{"udp/192.168.10.20:7410@2,udp/127.0.0.1:7410@1", {192, 168, 10, 20}},
                    AddressCase{"tcp/10.1.1.1:7400,udp/10.0.0.5:7410@2", {10, 0, 0, 5}},
                    AddressCase{"udp6/[::1]:7410@1", {0, 0, 0, 0}},
                    AddressCase{"udp/999.1.1.1:7410", {0, 0, 0, 0}},
                    AddressCase{"udp/1.2.3:7410", {0, 0, 0, 0}},
                    AddressCase{"udp/1.2.3.4.5:7410", {0, 0, 0, 0}},
                    AddressCase{"udp/01234.1.1.1:1", {0, 0, 0, 0}},
                    AddressCase{"garbage", {0, 0, 0, 0}},
                    AddressCase{"", {0, 0, 0, 0}},
                    AddressCase{nullptr, {0, 0, 0, 0}},
                    AddressCase{"localprocess", {127, 0, 0, 1}},
                    AddressCase{"udp/", {0, 0, 0, 0}},
                    AddressCase{"udp/8.8.4.4", {8, 8, 4, 4}}),
    [](const testing::TestParamInfo<AddressCase>& info) { return "case" + std::to_string(info.index); });

// The destination is pre-filled with 'y', so a missing terminator would show up. A 1000-character
// name keeps 255 characters plus the terminator at byte 255, and a null source yields an empty
// string.
TEST(BadInput, LongNamesAreCutAndTerminated) {
  std::string longName(1000, 'x');
  char dst[256];
  std::memset(dst, 'y', sizeof dst);
  vaduzedi::CopyName(dst, longName.c_str());
  EXPECT_EQ(dst[255], '\0');
  EXPECT_EQ(std::string(dst), std::string(255, 'x'));
  vaduzedi::CopyName(dst, nullptr);
  EXPECT_EQ(dst[0], '\0');
}

// Copying clamps user_data.size to 256. The 257 case shows the bound is exactly 256, for
// participant QoS as well as writer QoS.
TEST(BadInput, OversizedUserDataIsClampedOnCopy) {
  dds_DataWriterQos src, dst;
  std::memset(&src, 0, sizeof src);
  src.user_data.size = 100000;
  ASSERT_EQ(dds_DataWriterQos_copy(&dst, &src), 0);
  EXPECT_EQ(dst.user_data.size, 256u);
  dds_DomainParticipantQos psrc, pdst;
  std::memset(&psrc, 0, sizeof psrc);
  psrc.user_data.size = 257;
  ASSERT_EQ(dds_DomainParticipantQos_copy(&pdst, &psrc), 0);
  EXPECT_EQ(pdst.user_data.size, 256u);
}

// A stat line whose command name contains spaces and parentheses, so it must end at the last ')'.
// Counting from there, field 14 (300) and field 15 (200) are user and kernel CPU, field 23 is
// 123456789 virtual bytes, and field 24 (1000) is resident size.
TEST(BadInput, ProcStatWithOddCommandName) {
  vaduzedi::ProcessStatistics::Sample s;
  const char text[] =
      "4242 (a) b (c) S 1 2 3 4 5 6 7 8 9 10 300 200 0 0 20 0 5 0 100 123456789 1000 18446744073709551615";
  ASSERT_TRUE(vaduzedi::ProcessStatistics::Parse(text, s));
  EXPECT_EQ(s.virtual_bytes, 123456789u);
  EXPECT_GT(s.user_cpu_ns, s.kernel_cpu_ns);
  EXPECT_GT(s.resident_bytes, 0u);
  // Parse fails on text without the expected fields, on a line cut short after the state, and on
  // null. Read then parses the current process's own line.
  EXPECT_FALSE(vaduzedi::ProcessStatistics::Parse("garbage", s));
  EXPECT_FALSE(vaduzedi::ProcessStatistics::Parse("1 (x) S 1", s));
  EXPECT_FALSE(vaduzedi::ProcessStatistics::Parse(nullptr, s));
  EXPECT_TRUE(vaduzedi::ProcessStatistics::Read(s));
  EXPECT_GT(s.resident_bytes, 0u);
}

// Every call with NULL handles and sequences: an error code or NULL.
TEST(BadInput, NullHandles) {
  // Real sequences with capacity 8, so the calls below fail because of the null handle alone.
  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  dds_DataReaderListener listener;
  std::memset(&listener, 0, sizeof listener);

  EXPECT_EQ(dds_DomainParticipantFactory_create_participant_w_props(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_NE(dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), nullptr), 0);
  EXPECT_NE(dds_DomainParticipantFactory_delete_participant(nullptr, nullptr), 0);
  EXPECT_NE(dds_DomainParticipant_set_listener_context(nullptr, nullptr), 0);
  EXPECT_EQ(dds_DomainParticipant_get_listener_context(nullptr), nullptr);
  EXPECT_EQ(dds_DomainParticipant_get_domain_id(nullptr), -1);
  EXPECT_EQ(dds_DomainParticipant_get_builtin_subscriber(nullptr), nullptr);
  EXPECT_NE(dds_DomainParticipant_delete_contained_entities(nullptr), 0);
  EXPECT_EQ(dds_Subscriber_get_contained_datareader_by_name(nullptr, "dds_DataWriterDescription"), nullptr);
  EXPECT_EQ(dds_Subscriber_get_participant(nullptr), nullptr);
  EXPECT_NE(dds_DataReader_set_listener(nullptr, &listener, dds_DATA_AVAILABLE_STATUS), 0);
  EXPECT_NE(dds_DataReader_set_listener_context(nullptr, nullptr), 0);
  EXPECT_EQ(dds_DataReader_get_listener_context(nullptr), nullptr);
  EXPECT_EQ(dds_DataReader_get_subscriber(nullptr), nullptr);
  // A take on a null reader fails and must leave the sequence empty.
  EXPECT_NE(dds_DataReader_take(nullptr, data, infos, 8, 0xffff, 0xffff, 0xffff), 0);
  EXPECT_EQ(dds_DataSeq_length(data), 0u);
  EXPECT_NE(dds_DataReader_return_loan(nullptr, data, infos), 0);

  EXPECT_EQ(dds_DataSeq_length(nullptr), 0u);
  EXPECT_EQ(dds_DataSeq_get(nullptr, 0), nullptr);
  // Index 5 is past the current length of 0, so null comes back even though the capacity is 8.
  EXPECT_EQ(dds_DataSeq_get(data, 5), nullptr);
  EXPECT_EQ(dds_DataSeq_get_array(nullptr), nullptr);
  EXPECT_EQ(dds_SampleInfoSeq_get(nullptr, 0), nullptr);
  EXPECT_EQ(dds_SampleInfoSeq_get(infos, 3), nullptr);
  EXPECT_EQ(dds_SampleInfoSeq_get_array(nullptr), nullptr);
  EXPECT_EQ(dds_UnsignedLongSeq_get_array(nullptr), nullptr);
  EXPECT_EQ(dds_StringSeq_length(nullptr), 0u);
  EXPECT_EQ(dds_StringSeq_get(nullptr, 0), nullptr);
  EXPECT_NE(dds_StringSeq_add(nullptr, nullptr), 0);
  EXPECT_EQ(dds_strdup(nullptr), nullptr);
  EXPECT_NE(dds_DataWriterQos_copy(nullptr, nullptr), 0);
  EXPECT_NE(dds_DataReaderQos_copy(nullptr, nullptr), 0);
  EXPECT_NE(dds_SubscriberQos_copy(nullptr, nullptr), 0);
  EXPECT_NE(dds_DomainParticipantQos_copy(nullptr, nullptr), 0);
  // Finalize and delete on null are only required to return without crashing.
  dds_SubscriberQos_finalize(nullptr);
  dds_DataSeq_delete(nullptr);
  dds_SampleInfoSeq_delete(nullptr);
  dds_UnsignedLongSeq_delete(nullptr);

  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
}

// Foreign pointers and handles of a deleted participant are refused.
TEST(BadInput, ForeignAndDeletedHandles) {
  // The address of a plain int is passed off as each handle kind. The layer must reject handles it
  // did not hand out.
  int dummy = 0;
  auto* foreignParticipant = reinterpret_cast<_dds_DomainParticipant*>(&dummy);
  auto* foreignReader = reinterpret_cast<_dds_DataReader*>(&dummy);
  EXPECT_EQ(dds_DomainParticipant_get_domain_id(foreignParticipant), -1);
  EXPECT_EQ(dds_DataReader_get_subscriber(foreignReader), nullptr);

  dds_DomainParticipantFactory* f = dds_DomainParticipantFactory_get_instance();
  const dds_Property none[] = {{nullptr, nullptr}};
  // Domains 233 and -1 are refused, while 41 gives a participant whose builtin subscriber and
  // writer-description reader link back to it.
  EXPECT_EQ(dds_DomainParticipantFactory_create_participant_w_props(f, 233, nullptr, nullptr, 0, none), nullptr);
  EXPECT_EQ(dds_DomainParticipantFactory_create_participant_w_props(f, -1, nullptr, nullptr, 0, none), nullptr);
  _dds_DomainParticipant* p = dds_DomainParticipantFactory_create_participant_w_props(f, 41, nullptr, nullptr, 0, none);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(dds_DomainParticipant_get_domain_id(p), 41);
  _dds_Subscriber* builtin = dds_DomainParticipant_get_builtin_subscriber(p);
  ASSERT_NE(builtin, nullptr);
  EXPECT_EQ(dds_Subscriber_get_participant(builtin), p);
  _dds_DataReader* reader = dds_Subscriber_get_contained_datareader_by_name(builtin, "dds_DataWriterDescription");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(dds_DataReader_get_subscriber(reader), builtin);
  EXPECT_EQ(dds_Subscriber_get_contained_datareader_by_name(builtin, "no such reader"), nullptr);
  EXPECT_EQ(dds_Subscriber_get_contained_datareader_by_name(builtin, nullptr), nullptr);
  // A reader handle is not a participant handle, and the reverse.
  EXPECT_EQ(dds_DomainParticipant_get_domain_id(reinterpret_cast<_dds_DomainParticipant*>(reader)), -1);
  EXPECT_EQ(dds_DataReader_get_subscriber(reinterpret_cast<_dds_DataReader*>(p)), nullptr);

  // After deletion a second delete fails. The participant, its builtin subscriber and that reader
  // are all refused from then on, including take and set_listener.
  ASSERT_EQ(dds_DomainParticipantFactory_delete_participant(f, p), 0);
  EXPECT_NE(dds_DomainParticipantFactory_delete_participant(f, p), 0);
  EXPECT_EQ(dds_DomainParticipant_get_domain_id(p), -1);
  EXPECT_EQ(dds_DomainParticipant_get_builtin_subscriber(p), nullptr);
  EXPECT_NE(dds_DomainParticipant_set_listener_context(p, &dummy), 0);
  EXPECT_EQ(dds_Subscriber_get_contained_datareader_by_name(builtin, "dds_DataWriterDescription"), nullptr);
  EXPECT_EQ(dds_Subscriber_get_participant(builtin), nullptr);
  EXPECT_EQ(dds_DataReader_get_subscriber(reader), nullptr);
  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  EXPECT_NE(dds_DataReader_take(reader, data, infos, 8, 0xffff, 0xffff, 0xffff), 0);
  EXPECT_NE(dds_DataReader_set_listener(reader, nullptr, 0), 0);
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
}

// Copying duplicates each partition string, so the two records hold distinct pointers. Each record
// is finalized on its own, after which its length is 0.
TEST(Qos, SubscriberCopyOwnsItsPartitionsAndFinalizeFreesThem) {
  dds_SubscriberQos q;
  std::memset(&q, 0, sizeof q);
  ASSERT_EQ(dds_SubscriberQos_copy(&q, dds_SUBSCRIBER_QOS_DEFAULT), 0);
  EXPECT_EQ(dds_StringSeq_length(&q.partition.name), 0u);
  // The strings made by dds_strdup become part of q's partition list and are freed by q's
  // finalize.
  ASSERT_EQ(dds_StringSeq_add(&q.partition.name, dds_strdup("*")), 0);
  ASSERT_EQ(dds_StringSeq_add(&q.partition.name, dds_strdup("fleet/a")), 0);
  dds_SubscriberQos copy;
  ASSERT_EQ(dds_SubscriberQos_copy(&copy, &q), 0);
  ASSERT_EQ(dds_StringSeq_length(&copy.partition.name), 2u);
  EXPECT_STREQ(dds_StringSeq_get(&copy.partition.name, 0), "*");
  EXPECT_STREQ(dds_StringSeq_get(&copy.partition.name, 1), "fleet/a");
  EXPECT_NE(dds_StringSeq_get(&copy.partition.name, 0), dds_StringSeq_get(&q.partition.name, 0));
  EXPECT_EQ(dds_StringSeq_get(&copy.partition.name, 2), nullptr);
  dds_SubscriberQos_finalize(&q);
  dds_SubscriberQos_finalize(&copy);
  EXPECT_EQ(dds_StringSeq_length(&copy.partition.name), 0u);
  // Finalised and all-zero records are safe to finalise and copy into.
  dds_SubscriberQos_finalize(&copy);
  ASSERT_EQ(dds_SubscriberQos_copy(&copy, dds_SUBSCRIBER_QOS_DEFAULT), 0);
  dds_SubscriberQos_finalize(&copy);
  dds_DataReaderQos zero;
  std::memset(&zero, 0, sizeof zero);
  dds_DataReaderQos_finalize(&zero);
  dds_DomainParticipantQos pzero;
  std::memset(&pzero, 0, sizeof pzero);
  dds_DomainParticipantQos_finalize(&pzero);
}

// The 0xab fill makes any byte the copy skips differ, so memcmp checks that every byte comes from
// the default.
TEST(Qos, DefaultsUseTheApiNumbering) {
  EXPECT_EQ(dds_DATAREADER_QOS_DEFAULT->reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
  EXPECT_EQ(dds_DATAREADER_QOS_DEFAULT->history.kind, dds_KEEP_LAST_HISTORY_QOS);
  EXPECT_EQ(dds_DATAREADER_QOS_DEFAULT->history.depth, 1);
  EXPECT_EQ(dds_DATAREADER_QOS_DEFAULT->deadline.period.sec, dds_DURATION_INFINITE_SEC);
  EXPECT_EQ(dds_DATAREADER_QOS_DEFAULT->resource_limits.max_samples, dds_LENGTH_UNLIMITED);
  EXPECT_TRUE(dds_PARTICIPANT_QOS_DEFAULT->entity_factory.autoenable_created_entities);
  EXPECT_EQ(dds_PARTICIPANT_QOS_DEFAULT->user_data.size, 0u);
  EXPECT_EQ(dds_TOPIC_QOS_DEFAULT->reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
  dds_DataReaderQos q;
  std::memset(&q, 0xab, sizeof q);
  ASSERT_EQ(dds_DataReaderQos_copy(&q, dds_DATAREADER_QOS_DEFAULT), 0);
  EXPECT_EQ(std::memcmp(&q, dds_DATAREADER_QOS_DEFAULT, sizeof q), 0);
}
