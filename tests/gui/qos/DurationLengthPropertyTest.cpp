// Duration and length rows: their texts and the edits of their children.
#include "DurationProperty.h"
#include "HistoryProperty.h"
#include "LengthProperty.h"
#include "QosGridFixture.h"

namespace {

struct DurationCase {
  int32_t sec;
  uint32_t nanosec;
  const char* text;
};

// The cases show the text rules: sec 2147483647 or any negative sec prints INFINITE, and nanosec
// prints INFINITE only at 4294967295. Every other value prints as a plain decimal, even
// nanoseconds above one second such as 2000000000.
TEST(DurationText, Table) {
  const DurationCase cases[] = {
      {0, 0, "{ sec: 0, nanosec: 0 }"},
      {2, 500, "{ sec: 2, nanosec: 500 }"},
      {2147483646, 999999999, "{ sec: 2147483646, nanosec: 999999999 }"},
      {2147483647, 0, "{ sec: INFINITE, nanosec: 0 }"},
      {2147483647, 4294967295u, "{ sec: INFINITE, nanosec: INFINITE }"},
      {-1, 5, "{ sec: INFINITE, nanosec: 5 }"},
      {-2147483647 - 1, 0, "{ sec: INFINITE, nanosec: 0 }"},
      {1, 4294967294u, "{ sec: 1, nanosec: 4294967294 }"},
      {0, 2000000000u, "{ sec: 0, nanosec: 2000000000 }"},
  };
  // The streamed sec and nanosec name the failing case, since the expected text alone can match
  // several inputs.
  for (const auto& c : cases) {
    EXPECT_EQ(DurationProperty::ValueToString(dds_Duration_t{c.sec, c.nanosec}), c.text)
        << c.sec << " " << c.nanosec;
  }
}

TEST(LengthText, Table) {
  // Only -1 becomes LENGTH_UNLIMITED; another negative such as -2 prints as a number.
  EXPECT_EQ(LengthProperty::ValueToString(-1), "LENGTH_UNLIMITED");
  EXPECT_EQ(LengthProperty::ValueToString(0), "0");
  EXPECT_EQ(LengthProperty::ValueToString(-2), "-2");
  EXPECT_EQ(LengthProperty::ValueToString(2147483647), "2147483647");
}

using DurationPropertyTest = QosGridFixture;

TEST_F(DurationPropertyTest, RowAndChildrenShowTheValue) {
  // Both fields start at a sentinel: a negative sec and the all-ones nanosec, so every text below
  // reads INFINITE.
  auto* duration = Add(new DurationProperty("d", "d", dds_Duration_t{-3, 4294967295u}));
  // The row keeps its record in a wxVariant whose type name is the struct's name; the
  // RefFromVariant helpers below depend on that.
  EXPECT_EQ(duration->GetValue().GetType(), "dds_Duration_t");
  EXPECT_EQ(Text(duration), "{ sec: INFINITE, nanosec: INFINITE }");
  // ASSERT rather than EXPECT, so Item(0) and Item(1) are never read from a row that lacks them.
  ASSERT_EQ(duration->GetChildCount(), 2u);
  EXPECT_EQ(duration->Item(0)->GetBaseName(), "sec");
  EXPECT_EQ(duration->Item(1)->GetBaseName(), "nanosec");
  EXPECT_EQ(Text(duration->Item(0)), "INFINITE");
  EXPECT_EQ(Text(duration->Item(1)), "INFINITE");

  wxVariant other;
  other << dds_Duration_t{7, 8};
  // SetValue on the parent must push each field into its child, so the children are also looked up
  // by their composite names "d.sec" and "d.nanosec".
  duration->SetValue(other);
  EXPECT_EQ(Text(duration), "{ sec: 7, nanosec: 8 }");
  EXPECT_EQ(Text(Row("d.sec")), "7");
  EXPECT_EQ(Text(Row("d.nanosec")), "8");
}

// One child edit, applied to a fresh {5, 6} record; a refused text leaves both fields at 5 and 6.
struct ChildEdit {
  const char* child;
  const char* typed;
  int32_t sec;  // expected afterwards, starting from 5 s 6 ns
  uint32_t nanosec;
  const char* childText;
};

TEST_F(DurationPropertyTest, ChildEditsUpdateTheRow) {
  // Matching of "infinite" ignores case, but a leading space before it is refused while " -7" is
  // accepted. "12s" keeps its leading digits as 12, and 2147483648 is out of range and refused. A
  // negative nanosec is refused, and 4294967295 or "infinite" both store 4294967295.
  const ChildEdit edits[] = {
      {"sec", "infinite", 2147483647, 6, "INFINITE"},
      {"sec", "InFiNiTe", 2147483647, 6, "INFINITE"},
      {"sec", " INFINITE", 5, 6, "5"},
      {"sec", "12s", 12, 6, "12"},
      {"sec", "abc", 5, 6, "5"},
      {"sec", "2147483648", 5, 6, "5"},
      {"sec", "2147483647", 2147483647, 6, "INFINITE"},
      {"sec", " -7", -7, 6, "INFINITE"},
      {"nanosec", "-1", 5, 6, "6"},
      {"nanosec", "4294967295", 5, 4294967295u, "INFINITE"},
      {"nanosec", "infinite", 5, 4294967295u, "INFINITE"},
      {"nanosec", "999", 5, 999, "999"},
  };
  for (const auto& edit : edits) {
    // A new row for each edit, deleted at the end of the loop so the name "d" can be added again.
    auto* duration = Add(new DurationProperty("d", "d", dds_Duration_t{5, 6}));
    wxPGProperty* child = Row(wxString("d.") + edit.child);
    ASSERT_NE(child, nullptr);
    // The edit goes through the grid as a user's would, so the parent record is rebuilt from the
    // changed child.
    Grid()->ChangePropertyValue(child, wxVariant(wxString(edit.typed)));
    const dds_Duration_t& value = dds_Duration_tRefFromVariant(duration->GetValue());
    EXPECT_EQ(value.sec, edit.sec) << edit.child << " <- '" << edit.typed << "'";
    EXPECT_EQ(value.nanosec, edit.nanosec) << edit.child << " <- '" << edit.typed << "'";
    EXPECT_EQ(Text(child), edit.childText) << edit.child << " <- '" << edit.typed << "'";
    // The parent's text must follow its stored record, whatever the child accepted or refused.
    EXPECT_EQ(Text(duration), DurationProperty::ValueToString(value));
    m_page->DeleteProperty(duration);
  }
}

// Only the children can change a duration; text typed into the parent row leaves it as it was.
// StringToValue refuses the text and leaves the variant null.
TEST_F(DurationPropertyTest, TextTypedIntoTheRowIsIgnored) {
  auto* duration = Add(new DurationProperty("d", "d", dds_Duration_t{1, 2}));
  TypeIntoEditor(duration, "{ sec: 9, nanosec: 9 }");
  EXPECT_EQ(Text(duration), "{ sec: 1, nanosec: 2 }");
  wxVariant variant;
  EXPECT_FALSE(duration->StringToValue(variant, "3"));
  EXPECT_TRUE(variant.IsNull());
}

using LengthPropertyTest = QosGridFixture;

// Lengths are stored as a "long" variant, with -1 shown as LENGTH_UNLIMITED.
TEST_F(LengthPropertyTest, ValueIsALong) {
  auto* length = Add(new LengthProperty("l", "l", 0));
  EXPECT_EQ(length->GetValue().GetType(), "long");
  EXPECT_EQ(Text(length), "0");
  auto* unlimited = Add(new LengthProperty("u", "u", -1));
  EXPECT_EQ(Text(unlimited), "LENGTH_UNLIMITED");
}

// One typed text for a row that starts at 10; refused texts leave value and text at 10.
struct LengthEdit {
  const char* typed;
  bool accepted;
  long value;  // starting from 10
  const char* text;
};

TEST_F(LengthPropertyTest, TypedTexts) {
  // Matching ignores case for the keyword. A leading space is accepted but a trailing space,
  // exponent notation or empty text is refused, and 4294967295 is accepted and shown as
  // LENGTH_UNLIMITED.
  const LengthEdit edits[] = {
      {"length_unlimited", true, -1, "LENGTH_UNLIMITED"},
      {"Length_Unlimited", true, -1, "LENGTH_UNLIMITED"},
      {"-1", true, -1, "LENGTH_UNLIMITED"},
      {"25", true, 25, "25"},
      {" 25", true, 25, "25"},
      {"-2", true, -2, "-2"},
      {"4294967295", true, 4294967295L, "LENGTH_UNLIMITED"},
      {"10 ", false, 10, "10"},
      {"1e3", false, 10, "10"},
      {"abc", false, 10, "10"},
      {"", false, 10, "10"},
  };
  for (const auto& edit : edits) {
    auto* length = Add(new LengthProperty("l", "l", 10));
    // Starts at 123 so that a refused parse can be seen to leave the variant untouched.
    wxVariant variant(123L);
    EXPECT_EQ(length->StringToValue(variant, edit.typed), edit.accepted) << edit.typed;
    if (!edit.accepted) {
      EXPECT_EQ(variant.GetLong(), 123) << "refused text changed the variant";
    }
    // The same text then goes through the grid editor, which must agree with StringToValue.
    TypeIntoEditor(length, edit.typed);
    EXPECT_EQ(length->GetValue().GetLong(), edit.value) << edit.typed;
    EXPECT_EQ(Text(length), edit.text) << edit.typed;
    m_page->DeleteProperty(length);
  }
}

// The history row's depth child is a length row, and its edits must reach the parent record.
// 4294967295 lands in the depth as -1 and shows as LENGTH_UNLIMITED.
TEST_F(LengthPropertyTest, EditedDepthReachesTheHistoryPolicy) {
  auto* history = Add(new HistoryProperty("history", "history",
                                          dds_HistoryQosPolicy{dds_KEEP_LAST_HISTORY_QOS, 3}));
  TypeIntoEditor(Row("history.depth"), "4294967295");
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(history->GetValue()).depth, -1);
  EXPECT_EQ(Text(history), "{ kind: KEEP_LAST, depth: LENGTH_UNLIMITED }");
  TypeIntoEditor(Row("history.depth"), "8");
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(history->GetValue()).depth, 8);
  EXPECT_EQ(Text(history), "{ kind: KEEP_LAST, depth: 8 }");
}

}  // namespace
