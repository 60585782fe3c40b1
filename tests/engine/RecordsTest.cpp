/*
 * Checks the record classes that hold what discovery and the QoS calls report about a participant,
 * writer or reader. SetSedp copies a discovery record with its partition names, clamps each
 * payload size to 256 and counts a QoS change only when the data differ, not the bytes around
 * them. SetQos releases the stored copy before it copies the new one in. Records with equal text
 * share one stored copy of it. The fake middleware counts and logs the QoS calls, and each test
 * reads them after a fresh reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include "EngineTestSupport.h"
#include "FakeMiddleware.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  // Resets the fake middleware so that the finalize and copy counters and the call log start at
  // zero for every test; the counts checked below are absolute and would otherwise add up from
  // earlier tests.
  void SetUp() override { fake::Reset(); }
};

TEST_F(RecordsTest, SetSedpCopiesThePartitionsInOrderAndReplacesThem) {
  auto writer = std::make_shared<WriterInfo>();
  auto reader = std::make_shared<ReaderInfo>();
  {
    EndpointData data;
    // Three partition names, one of them holding '*', to show that both their order and their
    // exact text are kept.
    FillEndpoint(data, MakeGuid(1, 0x102), "Square", "ShapeType", {"A", "B*", "C"});
    writer->SetSedp(data.publication);
    reader->SetSedp(data.subscription);
  }  // the discovery record and its partition storage are gone
  // Checked after the scope has ended: the stored vectors must own their strings, since the
  // EndpointData that held the partition storage is gone.
  EXPECT_EQ(writer->m_partitions, (std::vector<std::string>{"A", "B*", "C"}));
  EXPECT_EQ(reader->m_partitions, (std::vector<std::string>{"A", "B*", "C"}));
  EXPECT_STREQ(writer->GetSedp().topic_name, "Square");
  EXPECT_STREQ(reader->GetSedp().type_name, "ShapeType");
  // The copy keeps no pointer into the caller's partition sequence.
  EXPECT_EQ(writer->GetSedp().partition.name._buffer, nullptr);

  EndpointData second;
  FillEndpoint(second, MakeGuid(1, 0x102), "Square", "ShapeType", {"Z"});
  // A second SetSedp replaces the list instead of appending to it: {"A", "B*", "C"} becomes {"Z"}.
  writer->SetSedp(second.publication);
  reader->SetSedp(second.subscription);
  EXPECT_EQ(writer->m_partitions, (std::vector<std::string>{"Z"}));
  EXPECT_EQ(reader->m_partitions, (std::vector<std::string>{"Z"}));

  EndpointData empty;
  // No partitions given: the stored list becomes empty instead of keeping "Z".
  FillEndpoint(empty, MakeGuid(1, 0x102), "Square", "ShapeType");
  writer->SetSedp(empty.publication);
  reader->SetSedp(empty.subscription);
  EXPECT_TRUE(writer->m_partitions.empty());
  EXPECT_TRUE(reader->m_partitions.empty());
}

TEST_F(RecordsTest, SetSedpClampsPayloadSizes) {
  EndpointData data;
  FillEndpoint(data, MakeGuid(1, 0x102), "T", "X");
  // 5000, 257 and 0xFFFFFFFF all lie above 256, and 256 is the bound itself; all four must read
  // back as exactly 256.
  data.publication.user_data.size = 5000;
  data.publication.topic_data.size = 257;
  data.publication.group_data.size = 256;
  data.subscription.user_data.size = 0xFFFFFFFF;
  WriterInfo writer;
  ReaderInfo reader;
  writer.SetSedp(data.publication);
  reader.SetSedp(data.subscription);
  EXPECT_EQ(writer.GetSedp().user_data.size, 256u);
  EXPECT_EQ(writer.GetSedp().topic_data.size, 256u);
  EXPECT_EQ(writer.GetSedp().group_data.size, 256u);
  EXPECT_EQ(reader.GetSedp().user_data.size, 256u);
}

// A fresh record holds an all-zero QoS, so its first SetQos already counts one finalize (of that
// zero copy) and one copy.
TEST_F(RecordsTest, SetQosReleasesThePreviousCopyOnAllThreeKinds) {
  {
    auto participant = std::make_shared<ParticipantInfo>();
    auto writer = std::make_shared<WriterInfo>();
    auto reader = std::make_shared<ReaderInfo>();
    dds_DomainParticipantQos pq{};
    pq.user_data.size = 3;
    pq.entity_factory.autoenable_created_entities = true;
    dds_DataWriterQos wq{};
    wq.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
    dds_DataReaderQos rq{};
    rq.history.depth = 7;

    participant->SetQos(pq);
    writer->SetQos(wq);
    reader->SetQos(rq);
    auto calls = fake::GetQosCalls();
    EXPECT_EQ(calls.participantFinalizes, 1);
    EXPECT_EQ(calls.participantCopies, 1);
    EXPECT_EQ(calls.writerFinalizes, 1);
    EXPECT_EQ(calls.writerCopies, 1);
    EXPECT_EQ(calls.readerFinalizes, 1);
    EXPECT_EQ(calls.readerCopies, 1);

    // New values, so that the read-back below shows that the second copy replaced the first.
    pq.user_data.size = 4;
    wq.history.depth = 9;
    rq.history.depth = 8;
    participant->SetQos(pq);
    writer->SetQos(wq);
    reader->SetQos(rq);
    calls = fake::GetQosCalls();
    EXPECT_EQ(calls.participantFinalizes, 2);
    EXPECT_EQ(calls.writerFinalizes, 2);
    EXPECT_EQ(calls.readerFinalizes, 2);
    EXPECT_EQ(participant->GetQos().user_data.size, 4u);
    // pq still carries autoenable from the first call, so the second copy keeps it too.
    EXPECT_TRUE(participant->GetQos().entity_factory.autoenable_created_entities);
    EXPECT_EQ(writer->GetQos().history.depth, 9);
    EXPECT_EQ(writer->GetQos().reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(reader->GetQos().history.depth, 8);
  }
  // Destruction releases the last copy of each.
  auto calls = fake::GetQosCalls();
  // Three finalizes each: one per SetQos and one in the destructor, for the copy the record still
  // held.
  EXPECT_EQ(calls.participantFinalizes, 3);
  EXPECT_EQ(calls.writerFinalizes, 3);
  EXPECT_EQ(calls.readerFinalizes, 3);
}

// The order is the point: the stored copy is released before the new one is
// made into it, never after (that would release the new copy).
TEST_F(RecordsTest, SetQosReleasesThePreviousCopyBeforeCopyingTheNewOne) {
  ParticipantInfo participant;
  WriterInfo writer;
  ReaderInfo reader;
  dds_DomainParticipantQos pq{};
  dds_DataWriterQos wq{};
  dds_DataReaderQos rq{};
  // Clears the log so that it holds only what the three SetQos calls below did, in their order.
  fake::ClearLog();
  participant.SetQos(pq);
  writer.SetQos(wq);
  reader.SetQos(rq);
  const auto log = fake::LogWith("qos_");
  EXPECT_EQ(log, (std::vector<std::string>{"qos_finalize participant", "qos_copy participant", "qos_finalize writer",
                                           "qos_copy writer", "qos_finalize reader", "qos_copy reader"}));
}

TEST_F(RecordsTest, RecordsStartZeroAndAreDestroyedWithoutASetQos) {
  {
    WriterInfo writer;
    ReaderInfo reader;
    ParticipantInfo participant;
    // The domain id starts at -1, not 0.
    EXPECT_EQ(participant.m_domainId, -1);
    EXPECT_TRUE(participant.m_ipAddress.IsZero());
    EXPECT_EQ(writer.GetQos().reliability.kind, 0);  // all-zero, not the middleware's defaults
    EXPECT_EQ(reader.GetQos().history.depth, 0);
    EXPECT_FALSE(writer.m_fullQos);
    EXPECT_FALSE(writer.m_disposed);
    EXPECT_EQ(writer.GetDuration().count(), 0);
    EXPECT_EQ(writer.GetSentSampleStats().count, 0u);
    EXPECT_TRUE(writer.GetTopicName().empty());
  }
  auto calls = fake::GetQosCalls();
  // One finalize each, although SetQos never ran: the destructor releases the zero QoS the record
  // began with, and no copy was made.
  EXPECT_EQ(calls.writerFinalizes, 1);
  EXPECT_EQ(calls.readerFinalizes, 1);
  EXPECT_EQ(calls.participantFinalizes, 1);
  EXPECT_EQ(calls.writerCopies + calls.readerCopies + calls.participantCopies, 0);
}

TEST_F(RecordsTest, SetQosClampsUserDataSize) {
  ParticipantInfo participant;
  WriterInfo writer;
  ReaderInfo reader;
  dds_DomainParticipantQos pq{};
  // 300, 1 << 20 and 257 are each above 256, so all three read back as 256.
  pq.user_data.size = 300;
  dds_DataWriterQos wq{};
  wq.user_data.size = 1u << 20;
  dds_DataReaderQos rq{};
  rq.user_data.size = 257;
  participant.SetQos(pq);
  writer.SetQos(wq);
  reader.SetQos(rq);
  EXPECT_EQ(participant.GetQos().user_data.size, 256u);
  EXPECT_EQ(writer.GetQos().user_data.size, 256u);
  EXPECT_EQ(reader.GetQos().user_data.size, 256u);
}

// Records that hold the same text share one copy of it (a type description
// is held by every endpoint of its type); setting one record's text leaves
// the others as they were.
TEST_F(RecordsTest, EqualTextsAreKeptOnceAndChangeOnlyTheirRecord) {
  // A 4000-character text, long enough that equal data() addresses below can only mean one stored
  // copy shared by both records.
  const std::string meta(4000, 'm');
  WriterInfo a;
  ReaderInfo b;
  a.SetMetaString(meta);
  // Passed as a separate temporary, so the sharing comes from the equal text, not from the same
  // argument object.
  b.SetMetaString(std::string(meta));
  EXPECT_EQ(a.GetMetaString(), meta);
  EXPECT_EQ(a.GetMetaString().data(), b.GetMetaString().data()) << "kept twice";
  a.SetTypeName("T1");
  b.SetTypeName("T1");
  // Equal addresses of the returned names: type names are shared in the same way.
  EXPECT_EQ(&a.GetTypeName(), &b.GetTypeName());

  // Only b gets the new text; a still sees the 4000-character text.
  b.SetMetaString("other");
  EXPECT_EQ(a.GetMetaString(), meta);
  EXPECT_EQ(b.GetMetaString(), "other");
  a.SetTopicName("Square");
  EXPECT_EQ(a.GetTopicName(), "Square");
  EXPECT_TRUE(b.GetTopicName().empty());
  // Setting the topic name leaves the actual topic name empty: the two are separate fields.
  EXPECT_TRUE(a.GetActualTopicName().empty());
  {
    // A third record with the same text finds the copy that is already kept.
    WriterInfo c;
    c.SetMetaString(meta);
    EXPECT_EQ(c.GetMetaString().data(), a.GetMetaString().data());
  }
  EXPECT_EQ(a.GetMetaString(), meta);  // the last holder but one went: the text stays
}

// The same discovery data filled into records whose other bytes (padding,
// the bytes after the names' ends and past the payloads' sizes) differ.
template <class Sedp>
Sedp SameDataOver(unsigned char filler, dds_ReliabilityQosPolicyKind reliability) {
  Sedp d;
  // Every byte, padding included, takes the filler before the fields are set, so two calls with
  // different fillers differ only outside the data.
  std::memset(static_cast<void*>(&d), filler, sizeof d);
  d.key = {{0x102, 0, 0}};
  d.participant_key = {{1, 2, 3}};
  // strcpy writes only up to and including the NUL, so the bytes after the name keep the filler.
  std::strcpy(d.topic_name, "Square");
  std::strcpy(d.type_name, "ShapeType");
  d.durability = {dds_TRANSIENT_LOCAL_DURABILITY_QOS};
  d.deadline = {{1, 500}};
  d.latency_budget = {};
  d.liveliness = {dds_AUTOMATIC_LIVELINESS_QOS, {10, 0}};
  d.reliability = {reliability, {0, 100000000}};
  d.ownership = {dds_SHARED_OWNERSHIP_QOS};
  d.destination_order = {dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS};
  d.presentation.access_scope = dds_TOPIC_PRESENTATION_QOS;
  d.presentation.coherent_access = true;
  d.presentation.ordered_access = false;
  d.partition = {};
  // Only the first 2 bytes of each payload are set; the bytes past its size keep the filler.
  for (dds_UserDataQosPolicy* payload : {&d.user_data, &d.topic_data, &d.group_data}) {
    payload->size = 2;
    payload->value[0] = 'h';
    payload->value[1] = 'i';
  }
  // Only a publication has durability service, lifespan and ownership strength; only a
  // subscription has a time-based filter.
  if constexpr (std::is_same_v<Sedp, dds_PublicationBuiltinTopicData>) {
    d.durability_service = {{0, 0}, dds_KEEP_LAST_HISTORY_QOS, 1, -1, -1, -1};
    d.lifespan = {{dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC}};
    d.ownership_strength = {3};
  } else {
    d.time_based_filter = {};
  }
  return d;
}

// Discovery hands a known endpoint's record again with the same data in
// other bytes around it: nothing changed; a changed value still counts.
template <class Info, class Sedp>
void ExpectOnlyChangedDataCounts() {
  const Sedp first = SameDataOver<Sedp>(0x00, dds_RELIABLE_RELIABILITY_QOS);
  const Sedp again = SameDataOver<Sedp>(0xA5, dds_RELIABLE_RELIABILITY_QOS);
  // Guards the test itself: if the 0x00 and 0xA5 records were equal byte for byte, an unchanged
  // count would prove nothing about the padding being ignored.
  ASSERT_NE(std::memcmp(&first, &again, sizeof first), 0) << "the two records must differ outside their data";
  Info info;
  info.SetSedp(first);
  // The count after the first SetSedp is the base, whatever that first set counted itself.
  const uint64_t count = info.GetQosChangeCount();
  info.SetSedp(again);
  EXPECT_EQ(info.GetQosChangeCount(), count);
  // A third filler together with a changed reliability kind: exactly one more change is counted,
  // so the count follows the values, not the bytes.
  info.SetSedp(SameDataOver<Sedp>(0x5A, dds_BEST_EFFORT_RELIABILITY_QOS));
  EXPECT_EQ(info.GetQosChangeCount(), count + 1);
  EXPECT_EQ(info.GetSedp().reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
}

TEST_F(RecordsTest, TheSameDiscoveryDataWithOtherPaddingCountsNoChange) {
  ExpectOnlyChangedDataCounts<WriterInfo, dds_PublicationBuiltinTopicData>();
  ExpectOnlyChangedDataCounts<ReaderInfo, dds_SubscriptionBuiltinTopicData>();
}

}  // namespace
