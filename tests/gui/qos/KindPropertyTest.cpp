// Kind rows: labels, values and kinds outside their tables.
#include <vector>

#include "DestinationOrderKindProperty.h"
#include "DurabilityKindProperty.h"
#include "HistoryKindProperty.h"
#include "LivelinessKindProperty.h"
#include "OwnershipKindProperty.h"
#include "QosGridFixture.h"
#include "ReliabilityKindProperty.h"

namespace {

using KindPropertyTest = QosGridFixture;

// A kind row with the labels and enum values its choices must list, in order.
struct KindTable {
  wxPGProperty* property;
  std::vector<const char*> labels;
  std::vector<int> values;
};

// Copies the row's choice labels in order, so a whole choice list can be compared at once.
std::vector<wxString> Labels(wxPGProperty* property) {
  std::vector<wxString> labels;
  const wxPGChoices& choices = property->GetChoices();
  for (unsigned int i = 0; i < choices.GetCount(); ++i) labels.push_back(choices.GetLabel(i));
  return labels;
}

// Each kind row lists its labels and values in enum order. Reliability values start at 1 while the
// others start at 0, and the durability label "TRANSIENT LOCAL" has a space.
TEST_F(KindPropertyTest, TablesListLabelsAndValuesInOrder) {
  const KindTable tables[] = {
      {Add(new ReliabilityKindProperty("r", wxPG_LABEL, dds_BEST_EFFORT_RELIABILITY_QOS)),
       {"BEST_EFFORT", "RELIABLE"},
       {1, 2}},
      {Add(new DurabilityKindProperty("d", wxPG_LABEL, dds_VOLATILE_DURABILITY_QOS)),
       {"VOLATILE", "TRANSIENT LOCAL", "TRANSIENT", "PERSISTENT"},
       {0, 1, 2, 3}},
      {Add(new HistoryKindProperty("h", wxPG_LABEL, dds_KEEP_LAST_HISTORY_QOS)),
       {"KEEP_LAST", "KEEP_ALL"},
       {0, 1}},
      {Add(new LivelinessKindProperty("l", wxPG_LABEL, dds_AUTOMATIC_LIVELINESS_QOS)),
       {"AUTOMATIC", "MANUAL_BY_PARTICIPANT", "MANUAL_BY_TOPIC"},
       {0, 1, 2}},
      {Add(new OwnershipKindProperty("o", wxPG_LABEL, dds_SHARED_OWNERSHIP_QOS)),
       {"SHARED", "EXCLUSIVE"},
       {0, 1}},
      {Add(new DestinationOrderKindProperty("x", wxPG_LABEL,
                                            dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS)),
       {"BY_RECEPTION_TIMESTAMP", "BY_SOURCE_TIMESTAMP"},
       {0, 1}},
  };
  for (const auto& table : tables) {
    // When wxPG_LABEL is passed as the label, wxPropertyGrid uses the name as the label.
    EXPECT_EQ(table.property->GetName(), table.property->GetLabel());  // wxPG_LABEL
    const wxPGChoices& choices = table.property->GetChoices();
    // ASSERT so the loop never indexes past the row's choices.
    ASSERT_EQ(choices.GetCount(), table.labels.size());
    for (size_t i = 0; i < table.labels.size(); ++i) {
      EXPECT_EQ(choices.GetLabel(i), table.labels[i]);
      EXPECT_EQ(choices.GetValue(i), table.values[i]);
      // Selecting a kind shows its label.
      table.property->SetValue(wxVariant(static_cast<long>(table.values[i])));
      EXPECT_EQ(Text(table.property), table.labels[i]);
      // The stored value is the enum number, not the choice index: RELIABLE sits at index 1 but is
      // stored as 2.
      EXPECT_EQ(table.property->GetValue().GetLong(), table.values[i]);
    }
  }
}

struct Shown {
  wxPGProperty* property;
  const char* text;
};

// A value with a label shows that label; values outside the table (reliability 0, ownership 9,
// history -7) show empty text.
TEST_F(KindPropertyTest, ValuesShowTheirLabelsAndUnknownKindsShowNothing) {
  const Shown cases[] = {
      {Add(new DurabilityKindProperty("d1", "d1", dds_TRANSIENT_LOCAL_DURABILITY_QOS)),
       "TRANSIENT LOCAL"},
      {Add(new DurabilityKindProperty("d3", "d3", dds_PERSISTENT_DURABILITY_QOS)), "PERSISTENT"},
      {Add(new ReliabilityKindProperty("r1", "r1", dds_BEST_EFFORT_RELIABILITY_QOS)),
       "BEST_EFFORT"},
      {Add(new ReliabilityKindProperty("r0", "r0", static_cast<dds_ReliabilityQosPolicyKind>(0))),
       ""},
      {Add(new LivelinessKindProperty("l2", "l2", dds_MANUAL_BY_TOPIC_LIVELINESS_QOS)),
       "MANUAL_BY_TOPIC"},
      {Add(new DestinationOrderKindProperty("o1", "o1",
                                            dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS)),
       "BY_SOURCE_TIMESTAMP"},
      {Add(new OwnershipKindProperty("w9", "w9", static_cast<dds_OwnershipQosPolicyKind>(9))), ""},
      {Add(new HistoryKindProperty("h7", "h7", static_cast<dds_HistoryQosPolicyKind>(-7))), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.property), c.text) << c.property->GetName();

  // Outside its table the value is kept and the choices are still offered.
  wxPGProperty* r0 = Row("r0");
  // The out-of-table 0 is kept as the value rather than replaced by the first choice.
  EXPECT_EQ(r0->GetValue().GetLong(), 0);
  EXPECT_EQ(Labels(r0), (std::vector<wxString>{"BEST_EFFORT", "RELIABLE"}));
}

// The static text helper has labels only for 0 and 1; 2, -1 and the largest int all give empty
// text.
TEST(HistoryKindText, Table) {
  EXPECT_EQ(HistoryKindProperty::ValueToString(dds_KEEP_LAST_HISTORY_QOS), "KEEP_LAST");
  EXPECT_EQ(HistoryKindProperty::ValueToString(dds_KEEP_ALL_HISTORY_QOS), "KEEP_ALL");
  EXPECT_EQ(HistoryKindProperty::ValueToString(static_cast<dds_HistoryQosPolicyKind>(2)), "");
  EXPECT_EQ(HistoryKindProperty::ValueToString(static_cast<dds_HistoryQosPolicyKind>(-1)), "");
  EXPECT_EQ(HistoryKindProperty::ValueToString(static_cast<dds_HistoryQosPolicyKind>(0x7FFFFFFF)),
            "");
}

}  // namespace
