// The QoS pages of a writer, a reader and a participant: rows, order,
// visibility and values, from full QoS and from discovery alone.
#include <typeinfo>
#include <vector>

#include "DeadlineProperty.h"
#include "DestinationOrderProperty.h"
#include "DurabilityProperty.h"
#include "DurabilityServiceProperty.h"
#include "EntityFactoryProperty.h"
#include "GuiTestSupport.h"
#include "HistoryProperty.h"
#include "LatencyBudgetProperty.h"
#include "LifespanProperty.h"
#include "LivelinessProperty.h"
#include "OwnershipProperty.h"
#include "Payload256ByteProperty.h"
#include "QosGridBuilders.h"
#include "QosGridFixture.h"
#include "ReliabilityProperty.h"
#include "ResourceLimitsProperty.h"
#include "TimeBasedFilterProperty.h"

namespace {

// Expected state of one QoS row: its name, which is also its label, its exact dynamic type, and
// the text it shows right after the page is built.
struct RowSpec {
  const char* name;
  // Compared with typeid on the row object, so a subclass of the expected class does not match.
  const std::type_info& type;
  const char* initialText;
};

// Writer page rows, in the order the category must hold them. There are sixteen, including
// durability_service, transport_priority, lifespan and ownership_strength, which the reader page
// lacks, and there is no time_based_filter. Initial texts are those of a freshly built page, such
// as BEST_EFFORT for reliability and [ count = 0 ] for the payloads.
const RowSpec kWriterRows[] = {
    {"durability", typeid(DurabilityProperty), "{ kind: VOLATILE }"},
    {"durability_service", typeid(DurabilityServiceProperty),
     "{ service_cleanup_delay: { sec: 0, nanosec: 0 }, history_kind: KEEP_LAST, history_depth: 0, "
     "max_samples: 0, max_instances: 0, max_samples_per_instance: 0 }"},
    {"deadline", typeid(DeadlineProperty), "{ period: { sec: 0, nanosec: 0 } }"},
    {"latency_budget", typeid(LatencyBudgetProperty), "{ duration: { sec: 0, nanosec: 0 } }"},
    {"liveliness", typeid(LivelinessProperty),
     "{ kind: AUTOMATIC, lease_duration: { sec: 0, nanosec: 0 } }"},
    {"reliability", typeid(ReliabilityProperty),
     "{ kind: BEST_EFFORT, max_blocking_time: { sec: 0, nanosec: 0 } }"},
    {"destination_order", typeid(DestinationOrderProperty), "{ kind: BY_RECEPTION_TIMESTAMP }"},
    {"history", typeid(HistoryProperty), "{ kind: KEEP_LAST, depth: 0 }"},
    {"resource_limits", typeid(ResourceLimitsProperty),
     "{ max_samples: 0, max_instances: 0, max_samples_per_instance: 0 }"},
    {"transport_priority", typeid(wxIntProperty), "0"},
    {"lifespan", typeid(LifespanProperty), "{ duration: { sec: 0, nanosec: 0 } }"},
    {"user_data", typeid(Payload256ByteProperty), "[ count = 0 ]"},
    {"ownership", typeid(OwnershipProperty), "{ kind: SHARED }"},
    {"ownership_strength", typeid(wxIntProperty), "0"},
    {"partition", typeid(wxArrayStringProperty), ""},
    {"group_data", typeid(Payload256ByteProperty), "[ count = 0 ]"},
};

// Reader page: thirteen rows, with time_based_filter placed between ownership and partition.
const RowSpec kReaderRows[] = {
    {"durability", typeid(DurabilityProperty), "{ kind: VOLATILE }"},
    {"deadline", typeid(DeadlineProperty), "{ period: { sec: 0, nanosec: 0 } }"},
    {"latency_budget", typeid(LatencyBudgetProperty), "{ duration: { sec: 0, nanosec: 0 } }"},
    {"liveliness", typeid(LivelinessProperty),
     "{ kind: AUTOMATIC, lease_duration: { sec: 0, nanosec: 0 } }"},
    {"reliability", typeid(ReliabilityProperty),
     "{ kind: BEST_EFFORT, max_blocking_time: { sec: 0, nanosec: 0 } }"},
    {"destination_order", typeid(DestinationOrderProperty), "{ kind: BY_RECEPTION_TIMESTAMP }"},
    {"history", typeid(HistoryProperty), "{ kind: KEEP_LAST, depth: 0 }"},
    {"resource_limits", typeid(ResourceLimitsProperty),
     "{ max_samples: 0, max_instances: 0, max_samples_per_instance: 0 }"},
    {"user_data", typeid(Payload256ByteProperty), "[ count = 0 ]"},
    {"ownership", typeid(OwnershipProperty), "{ kind: SHARED }"},
    {"time_based_filter", typeid(TimeBasedFilterProperty),
     "{ minimum_separation: { sec: 0, nanosec: 0 } }"},
    {"partition", typeid(wxArrayStringProperty), ""},
    {"group_data", typeid(Payload256ByteProperty), "[ count = 0 ]"},
};

// Participant page: only user_data and entity_factory, with autoenable shown as False at first.
const RowSpec kParticipantRows[] = {
    {"user_data", typeid(Payload256ByteProperty), "[ count = 0 ]"},
    {"entity_factory", typeid(EntityFactoryProperty), "{ autoenable_created_entities: False }"},
};

// Builds three pages in one manager, one each for a writer, a reader and a participant, each
// holding the QoS rows the builders create for that QoS type.
class QosGridBuildersTest : public QosGridFixture {
 protected:
  void SetUp() override {
    QosGridFixture::SetUp();
    // The fixture's first page becomes the writer page, so the fixture's Add and Row helpers reach
    // it too.
    m_writerPage = m_page;
    m_readerPage = m_manager->AddPage("reader");
    m_participantPage = m_manager->AddPage("participant");
    // Rows that the window puts before the QoS rows.
    for (wxPropertyGridPage* page : {m_writerPage, m_readerPage, m_participantPage})
      page->Append(new wxStringProperty("class", "class", "Entity"));
    // The QoS rows are created after the class row, which puts the QoS category at index 1 of each
    // root, as ExpectRows checks.
    CreateQosProperty<dds_DataWriterQos>(m_writerPage);
    CreateQosProperty<dds_DataReaderQos>(m_readerPage);
    CreateQosProperty<dds_DomainParticipantQos>(m_participantPage);
    // Lets pending window events run so the pages are laid out before any test reads them.
    guitest::Pump();
  }

  // Shown text of a row found by its dotted name. An absent row gives <missing>, so the comparison
  // fails instead of dereferencing null.
  static wxString Text(wxPropertyGridPage* page, const char* name) {
    wxPGProperty* row = page->GetPropertyByName(name);
    return row ? row->GetValueAsString(0) : wxString("<missing>");
  }
  // The row must exist. Reads the hidden flag that SetVisibleQosProperty sets and clears.
  static bool Hidden(wxPropertyGridPage* page, const char* name) {
    return page->GetPropertyByName(name)->HasFlag(wxPG_PROP_HIDDEN);
  }

  // N is taken from the array itself, so the category's child count is checked against the table
  // length before any row is indexed.
  template <size_t N>
  void ExpectRows(wxPropertyGridPage* page, const RowSpec (&rows)[N]) {
    // Exactly two root children: the class row and the QoS category.
    ASSERT_EQ(page->GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(page->GetRoot()->Item(0)->GetName(), "class");
    wxPGProperty* category = page->GetRoot()->Item(1);
    EXPECT_TRUE(category->IsCategory());
    EXPECT_EQ(category->GetName(), "QoS");
    EXPECT_EQ(category->GetLabel(), "QoS");
    ASSERT_EQ(category->GetChildCount(), N);
    for (size_t i = 0; i < N; ++i) {
      wxPGProperty* row = category->Item(i);
      EXPECT_EQ(row->GetName(), rows[i].name) << i;
      EXPECT_EQ(row->GetLabel(), rows[i].name) << i;
      // typeid on the dereferenced pointer gives the dynamic type of the row.
      EXPECT_TRUE(typeid(*row) == rows[i].type) << rows[i].name;
      EXPECT_EQ(row->GetValueAsString(0), rows[i].initialText) << rows[i].name;
      // A fresh page shows every row.
      EXPECT_FALSE(row->HasFlag(wxPG_PROP_HIDDEN)) << rows[i].name;
    }
  }

  wxPropertyGridPage* m_writerPage = nullptr;
  wxPropertyGridPage* m_readerPage = nullptr;
  wxPropertyGridPage* m_participantPage = nullptr;
};

// Builds a payload record from a C string. size is the string length without the terminator, and
// that many bytes are copied into value, which must be large enough. Bytes("hello") gives size 5,
// shown as [ count = 5 ].
dds_UserDataQosPolicy Bytes(const char* text) {
  dds_UserDataQosPolicy data = Zeroed<dds_UserDataQosPolicy>();
  data.size = static_cast<uint32_t>(std::strlen(text));
  std::memcpy(data.value, text, data.size);
  return data;
}

// Writer QoS with every field it sets moved off its zeroed value, so each row's text proves the
// value reached that row. The -1 counts read LENGTH_UNLIMITED, the largest lifespan sec and
// nanosec read INFINITE, and the negative priority and strength check signed display. No group
// data or partition is assigned.
dds_DataWriterQos FullWriterQos() {
  dds_DataWriterQos qos = Zeroed<dds_DataWriterQos>();
  qos.durability.kind = dds_TRANSIENT_LOCAL_DURABILITY_QOS;
  // Fields in order: cleanup delay {1, 2}, history kind, history depth 3, max_samples 4,
  // max_instances -1, max_samples_per_instance 6.
  qos.durability_service = {{1, 2}, dds_KEEP_ALL_HISTORY_QOS, 3, 4, -1, 6};
  qos.deadline.period = {5, 0};
  qos.latency_budget.duration = {0, 7};
  qos.liveliness = {dds_MANUAL_BY_TOPIC_LIVELINESS_QOS, {8, 0}};
  qos.reliability = {dds_RELIABLE_RELIABILITY_QOS, {0, 100000000}};
  qos.destination_order.kind = dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
  qos.history = {dds_KEEP_LAST_HISTORY_QOS, 10};
  // Fields in order: max_samples 100, max_instances -1 (shown as LENGTH_UNLIMITED),
  // max_samples_per_instance 10.
  qos.resource_limits = {100, -1, 10};
  qos.transport_priority.value = -3;
  qos.lifespan.duration = {0x7FFFFFFF, 0xFFFFFFFFu};
  qos.user_data = Bytes("hello");
  qos.ownership.kind = dds_EXCLUSIVE_OWNERSHIP_QOS;
  qos.ownership_strength.value = -7;
  return qos;
}

// Publication discovery record. It sets no history, resource limits or transport priority. It does
// set topic_data, though no page has a row for that field. Its -1 counts in durability_service
// read LENGTH_UNLIMITED.
dds_PublicationBuiltinTopicData WriterDiscovery() {
  dds_PublicationBuiltinTopicData data = Zeroed<dds_PublicationBuiltinTopicData>();
  data.durability.kind = dds_PERSISTENT_DURABILITY_QOS;
  data.durability_service = {{0, 0}, dds_KEEP_LAST_HISTORY_QOS, 1, -1, -1, -1};
  data.deadline.period = {1, 0};
  data.latency_budget.duration = {2, 0};
  data.liveliness = {dds_AUTOMATIC_LIVELINESS_QOS, {3, 0}};
  data.reliability = {dds_BEST_EFFORT_RELIABILITY_QOS, {4, 0}};
  data.destination_order.kind = dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
  data.lifespan.duration = {5, 0};
  data.user_data = Bytes("sedp");
  data.ownership.kind = dds_SHARED_OWNERSHIP_QOS;
  data.ownership_strength.value = 12;
  data.topic_data = Bytes("topic");
  data.group_data = Bytes("grp");
  return data;
}

// Checks all three pages against their tables. It then reads two values from the records rather
// than the text: reliability starts as BEST_EFFORT, and partition as an empty string list.
TEST_F(QosGridBuildersTest, PagesHoldTheirRowsInOrderWithInitialValues) {
  ExpectRows(m_writerPage, kWriterRows);
  ExpectRows(m_readerPage, kReaderRows);
  ExpectRows(m_participantPage, kParticipantRows);
  EXPECT_EQ(dds_ReliabilityQosPolicyRefFromVariant(
                m_writerPage->GetPropertyByName("reliability")->GetValue())
                .kind,
            dds_BEST_EFFORT_RELIABILITY_QOS);
  EXPECT_EQ(m_writerPage->GetPropertyByName("partition")->GetValue().GetArrayString().size(), 0u);
}

// A way to set visibility, and whether history, resource_limits and transport_priority are then
// expected to show on the writer page.
struct Visibility {
  std::function<void(wxPropertyGridInterface*)> apply;
  bool history, resourceLimits, transportPriority;
};

// The cases run in sequence on one page, each switching from the previous case's state, so every
// row is seen both hidden and shown. Children follow their parent, as history.depth shows.
// reliability and group_data stay shown for every record type.
TEST_F(QosGridBuildersTest, VisibilityOfTheFullQosRows) {
  const Visibility cases[] = {
      {SetVisibleQosProperty<dds_PublicationBuiltinTopicData>, false, false, false},
      {SetVisibleQosProperty<dds_DataWriterQos>, true, true, true},
      {SetVisibleQosProperty<dds_SubscriptionBuiltinTopicData>, false, false, false},
      {SetVisibleQosProperty<dds_DataReaderQos>, true, true, false},
  };
  for (const auto& c : cases) {
    c.apply(m_writerPage);
    EXPECT_EQ(Hidden(m_writerPage, "history"), !c.history);
    EXPECT_EQ(Hidden(m_writerPage, "history.depth"), !c.history);
    EXPECT_EQ(Hidden(m_writerPage, "resource_limits"), !c.resourceLimits);
    EXPECT_EQ(Hidden(m_writerPage, "resource_limits.max samples"), !c.resourceLimits);
    EXPECT_EQ(Hidden(m_writerPage, "transport_priority"), !c.transportPriority);
    EXPECT_FALSE(Hidden(m_writerPage, "reliability"));
    EXPECT_FALSE(Hidden(m_writerPage, "group_data"));
  }
  // The reader page has no "transport_priority" row; the others follow.
  SetVisibleQosProperty<dds_SubscriptionBuiltinTopicData>(m_readerPage);
  EXPECT_TRUE(Hidden(m_readerPage, "history"));
  EXPECT_TRUE(Hidden(m_readerPage, "resource_limits"));
  SetVisibleQosProperty<dds_DataReaderQos>(m_readerPage);
  EXPECT_FALSE(Hidden(m_readerPage, "history"));
  EXPECT_FALSE(Hidden(m_readerPage, "resource_limits"));
  // Applying reader visibility does not add the absent row.
  EXPECT_EQ(m_readerPage->GetPropertyByName("transport_priority"), nullptr);
  // A page without these rows is left alone.
  SetVisibleQosProperty<dds_PublicationBuiltinTopicData>(m_participantPage);
  // user_data stays shown, and the missing history rows are not looked up.
  EXPECT_FALSE(Hidden(m_participantPage, "user_data"));
}

// One writer page is reused for three records: full QoS, then discovery only, then full QoS again.
// The partition value set first is expected to survive every step.
TEST_F(QosGridBuildersTest, WriterWithFullQosThenFromDiscoveryThenFullAgain) {
  m_writerPage->GetPropertyByName("partition")->SetValue(wxVariant(wxArrayString(1, "p1")));
  const dds_DataWriterQos qos = FullWriterQos();
  // Visibility is switched before each SetQosProperty call in this test.
  SetVisibleQosProperty<dds_DataWriterQos>(m_writerPage);
  SetQosProperty(m_writerPage, qos);

  const struct {
    const char* name;
    const char* text;
  } full[] = {
      {"durability", "{ kind: TRANSIENT LOCAL }"},
      {"durability_service",
       "{ service_cleanup_delay: { sec: 1, nanosec: 2 }, history_kind: KEEP_ALL, history_depth: 3, "
       "max_samples: 4, max_instances: LENGTH_UNLIMITED, max_samples_per_instance: 6 }"},
      {"deadline", "{ period: { sec: 5, nanosec: 0 } }"},
      {"latency_budget", "{ duration: { sec: 0, nanosec: 7 } }"},
      {"liveliness", "{ kind: MANUAL_BY_TOPIC, lease_duration: { sec: 8, nanosec: 0 } }"},
      {"reliability", "{ kind: RELIABLE, max_blocking_time: { sec: 0, nanosec: 100000000 } }"},
      {"destination_order", "{ kind: BY_SOURCE_TIMESTAMP }"},
      {"history", "{ kind: KEEP_LAST, depth: 10 }"},
      {"resource_limits",
       "{ max_samples: 100, max_instances: LENGTH_UNLIMITED, max_samples_per_instance: 10 }"},
      {"transport_priority", "-3"},
      {"lifespan", "{ duration: { sec: INFINITE, nanosec: INFINITE } }"},
      {"user_data", "[ count = 5 ]"},
      {"ownership", "{ kind: EXCLUSIVE }"},
      {"ownership_strength", "-7"},
      {"group_data", "[ count = 0 ]"},
      {"history.depth", "10"},
      {"reliability.kind", "RELIABLE"},
  };
  // The dotted names check that children are refreshed with their parent; for example,
  // history.depth reads 10.
  for (const auto& row : full) EXPECT_EQ(Text(m_writerPage, row.name), row.text) << row.name;
  EXPECT_EQ(m_writerPage->GetPropertyByName("partition")->GetValue().GetArrayString()[0], "p1");

  // The same page shows a writer known from discovery alone.
  SetVisibleQosProperty<dds_PublicationBuiltinTopicData>(m_writerPage);
  SetQosProperty(m_writerPage, WriterDiscovery());
  const struct {
    const char* name;
    const char* text;
  } sedp[] = {
      {"durability", "{ kind: PERSISTENT }"},
      {"durability_service",
       "{ service_cleanup_delay: { sec: 0, nanosec: 0 }, history_kind: KEEP_LAST, history_depth: "
       "1, "
       "max_samples: LENGTH_UNLIMITED, max_instances: LENGTH_UNLIMITED, "
       "max_samples_per_instance: LENGTH_UNLIMITED }"},
      {"deadline", "{ period: { sec: 1, nanosec: 0 } }"},
      {"latency_budget", "{ duration: { sec: 2, nanosec: 0 } }"},
      {"liveliness", "{ kind: AUTOMATIC, lease_duration: { sec: 3, nanosec: 0 } }"},
      {"reliability", "{ kind: BEST_EFFORT, max_blocking_time: { sec: 4, nanosec: 0 } }"},
      {"destination_order", "{ kind: BY_RECEPTION_TIMESTAMP }"},
      {"lifespan", "{ duration: { sec: 5, nanosec: 0 } }"},
      {"user_data", "[ count = 4 ]"},
      {"ownership", "{ kind: SHARED }"},
      {"ownership_strength", "12"},
      {"group_data", "[ count = 3 ]"},
      // Hidden, still holding the earlier writer's values.
      {"history", "{ kind: KEEP_LAST, depth: 10 }"},
      {"resource_limits",
       "{ max_samples: 100, max_instances: LENGTH_UNLIMITED, max_samples_per_instance: 10 }"},
      {"transport_priority", "-3"},
  };
  for (const auto& row : sedp) EXPECT_EQ(Text(m_writerPage, row.name), row.text) << row.name;
  EXPECT_TRUE(Hidden(m_writerPage, "history"));
  EXPECT_TRUE(Hidden(m_writerPage, "resource_limits"));
  EXPECT_TRUE(Hidden(m_writerPage, "transport_priority"));
  // topic_data from discovery gets no row, and SetQosProperty does not add one.
  EXPECT_EQ(m_writerPage->GetPropertyByName("topic_data"), nullptr);
  EXPECT_EQ(m_writerPage->GetPropertyByName("partition")->GetValue().GetArrayString()[0], "p1");

  // Full QoS again: the rows reappear with its values; group data stays.
  dds_DataWriterQos other = qos;
  // A depth of 20, unlike the earlier 10, shows that the history row was written again rather than
  // kept from before.
  other.history.depth = 20;
  SetVisibleQosProperty<dds_DataWriterQos>(m_writerPage);
  SetQosProperty(m_writerPage, other);
  EXPECT_FALSE(Hidden(m_writerPage, "history"));
  EXPECT_FALSE(Hidden(m_writerPage, "history.depth"));
  EXPECT_EQ(Text(m_writerPage, "history"), "{ kind: KEEP_LAST, depth: 20 }");
  EXPECT_EQ(Text(m_writerPage, "group_data"), "[ count = 3 ]");
}

// Reader page: full QoS first, then a mostly zeroed subscription discovery record. Its zeros show
// as VOLATILE, and as BEST_EFFORT with a zero blocking time. While hidden, history keeps the
// KEEP_ALL value from the full QoS.
TEST_F(QosGridBuildersTest, ReaderWithFullQosAndFromDiscovery) {
  dds_DataReaderQos qos = Zeroed<dds_DataReaderQos>();
  qos.durability.kind = dds_TRANSIENT_DURABILITY_QOS;
  qos.deadline.period = {1, 1};
  qos.latency_budget.duration = {2, 2};
  qos.liveliness = {dds_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, {3, 3}};
  qos.reliability = {dds_RELIABLE_RELIABILITY_QOS, {4, 4}};
  qos.destination_order.kind = dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
  qos.history = {dds_KEEP_ALL_HISTORY_QOS, -1};
  qos.resource_limits = {1, 2, 3};
  // 27 bytes, shown as [ count = 27 ].
  qos.user_data = Bytes("vaduzedi monitor subscriber");
  qos.ownership.kind = dds_EXCLUSIVE_OWNERSHIP_QOS;
  qos.time_based_filter.minimum_separation = {0, 100000000};
  SetVisibleQosProperty<dds_DataReaderQos>(m_readerPage);
  SetQosProperty(m_readerPage, qos);
  const struct {
    const char* name;
    const char* text;
  } full[] = {
      {"durability", "{ kind: TRANSIENT }"},
      {"deadline", "{ period: { sec: 1, nanosec: 1 } }"},
      {"latency_budget", "{ duration: { sec: 2, nanosec: 2 } }"},
      {"liveliness", "{ kind: MANUAL_BY_PARTICIPANT, lease_duration: { sec: 3, nanosec: 3 } }"},
      {"reliability", "{ kind: RELIABLE, max_blocking_time: { sec: 4, nanosec: 4 } }"},
      {"destination_order", "{ kind: BY_SOURCE_TIMESTAMP }"},
      {"history", "{ kind: KEEP_ALL, depth: LENGTH_UNLIMITED }"},
      {"resource_limits", "{ max_samples: 1, max_instances: 2, max_samples_per_instance: 3 }"},
      {"user_data", "[ count = 27 ]"},
      {"ownership", "{ kind: EXCLUSIVE }"},
      {"time_based_filter", "{ minimum_separation: { sec: 0, nanosec: 100000000 } }"},
      {"group_data", "[ count = 0 ]"},
  };
  for (const auto& row : full) EXPECT_EQ(Text(m_readerPage, row.name), row.text) << row.name;
  // Full reader QoS shows history, which the discovery record below hides again.
  EXPECT_FALSE(Hidden(m_readerPage, "history"));

  dds_SubscriptionBuiltinTopicData sedp = Zeroed<dds_SubscriptionBuiltinTopicData>();
  sedp.reliability.kind = dds_BEST_EFFORT_RELIABILITY_QOS;
  sedp.ownership.kind = dds_SHARED_OWNERSHIP_QOS;
  sedp.time_based_filter.minimum_separation = {9, 0};
  sedp.user_data = Bytes("u");
  sedp.group_data.size = 0;
  sedp.topic_data = Bytes("t");
  SetVisibleQosProperty<dds_SubscriptionBuiltinTopicData>(m_readerPage);
  SetQosProperty(m_readerPage, sedp);
  const struct {
    const char* name;
    const char* text;
  } discovered[] = {
      {"durability", "{ kind: VOLATILE }"},
      {"reliability", "{ kind: BEST_EFFORT, max_blocking_time: { sec: 0, nanosec: 0 } }"},
      {"user_data", "[ count = 1 ]"},
      {"ownership", "{ kind: SHARED }"},
      {"time_based_filter", "{ minimum_separation: { sec: 9, nanosec: 0 } }"},
      {"group_data", "[ count = 0 ]"},
      {"history", "{ kind: KEEP_ALL, depth: LENGTH_UNLIMITED }"},
  };
  for (const auto& row : discovered) EXPECT_EQ(Text(m_readerPage, row.name), row.text) << row.name;
  // Switching to discovery hides history and resource_limits on the reader page as well.
  EXPECT_TRUE(Hidden(m_readerPage, "history"));
  EXPECT_TRUE(Hidden(m_readerPage, "resource_limits"));
}

// Participant QoS: the 28 bytes of user_data give [ count = 28 ], and true shows as True in both
// the parent summary and its child.
TEST_F(QosGridBuildersTest, Participant) {
  dds_DomainParticipantQos qos = Zeroed<dds_DomainParticipantQos>();
  qos.user_data = Bytes("name=talker;namespace=/demo;");
  qos.entity_factory.autoenable_created_entities = true;
  SetQosProperty(m_participantPage, qos);
  EXPECT_EQ(Text(m_participantPage, "user_data"), "[ count = 28 ]");
  EXPECT_EQ(Text(m_participantPage, "entity_factory"), "{ autoenable_created_entities: True }");
  EXPECT_EQ(Text(m_participantPage, "entity_factory.autoenable_created_entities"), "True");

  // A writer record on the participant page fills only what it has.
  SetQosProperty(m_participantPage, FullWriterQos());
  // The writer record's 5-byte user_data replaces the participant's. entity_factory keeps True,
  // and no rows are added: the category still holds two.
  EXPECT_EQ(Text(m_participantPage, "user_data"), "[ count = 5 ]");
  EXPECT_EQ(Text(m_participantPage, "entity_factory"), "{ autoenable_created_entities: True }");
  EXPECT_EQ(m_participantPage->GetRoot()->Item(1)->GetChildCount(), 2u);
}

// Payload sizes beyond the 256-byte store, 0xFFFFFFFF and 257 here, are both cut to 256. Because
// the source bytes are all x, the last byte kept, index 255, must be x.
TEST_F(QosGridBuildersTest, OversizedPayloadsAreCutTo256Bytes) {
  dds_PublicationBuiltinTopicData sedp = WriterDiscovery();
  std::memset(sedp.user_data.value, 'x', sizeof sedp.user_data.value);
  sedp.user_data.size = 0xFFFFFFFFu;
  sedp.group_data.size = 257;
  SetQosProperty(m_writerPage, sedp);
  EXPECT_EQ(Text(m_writerPage, "user_data"), "[ count = 256 ]");
  EXPECT_EQ(Text(m_writerPage, "group_data"), "[ count = 256 ]");
  const Payload256Byte& payload =
      Payload256ByteRefFromVariant(m_writerPage->GetPropertyByName("user_data")->GetValue());
  EXPECT_EQ(payload.value[255], 'x');
}

}  // namespace
