// Policy rows: one-line summaries, children and child edits.
#include <functional>
#include <memory>

#include "DeadlineProperty.h"
#include "DestinationOrderProperty.h"
#include "DurabilityProperty.h"
#include "HistoryProperty.h"
#include "LatencyBudgetProperty.h"
#include "LifespanProperty.h"
#include "LivelinessProperty.h"
#include "OwnershipProperty.h"
#include "QosGridFixture.h"
#include "ReliabilityProperty.h"
#include "TimeBasedFilterProperty.h"

namespace {

using PolicyPropertyTest = QosGridFixture;

// One case of the summary test: a row already appended to the page, and the exact one-line text it
// must show.
struct Summary {
  wxPGProperty* property;
  const char* text;
};

// Each policy row shows its record as one line of nested field: value pairs. Seconds of -5 or
// 0x7FFFFFFF and nanoseconds of 0xFFFFFFFF are expected to read INFINITE. A history depth of -1
// reads LENGTH_UNLIMITED. The kinds cast from 0 and 9 leave the kind text blank.
TEST_F(PolicyPropertyTest, Summaries) {
  // Rows are appended while the array is built, so every case needs its own name. Add returns the
  // row so the loop can use it.
  const Summary cases[] = {
      {Add(new ReliabilityProperty("rel", "rel", {dds_RELIABLE_RELIABILITY_QOS, {2, 0}})),
       "{ kind: RELIABLE, max_blocking_time: { sec: 2, nanosec: 0 } }"},
      {Add(new ReliabilityProperty("rel0", "rel0",
                                   {static_cast<dds_ReliabilityQosPolicyKind>(0), {0, 0}})),
       "{ kind: , max_blocking_time: { sec: 0, nanosec: 0 } }"},
      {Add(new DurabilityProperty("dur", "dur", {dds_TRANSIENT_LOCAL_DURABILITY_QOS})),
       "{ kind: TRANSIENT LOCAL }"},
      {Add(new DurabilityProperty("dur9", "dur9", {static_cast<dds_DurabilityQosPolicyKind>(9)})),
       "{ kind:  }"},
      {Add(new HistoryProperty("his", "his", {dds_KEEP_LAST_HISTORY_QOS, -1})),
       "{ kind: KEEP_LAST, depth: LENGTH_UNLIMITED }"},
      {Add(new HistoryProperty("his2", "his2", {dds_KEEP_ALL_HISTORY_QOS, 16})),
       "{ kind: KEEP_ALL, depth: 16 }"},
      {Add(new LivelinessProperty(
           "liv", "liv", {dds_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, {0x7FFFFFFF, 0xFFFFFFFFu}})),
       "{ kind: MANUAL_BY_PARTICIPANT, lease_duration: { sec: INFINITE, nanosec: INFINITE } }"},
      {Add(new OwnershipProperty("own", "own", {dds_EXCLUSIVE_OWNERSHIP_QOS})),
       "{ kind: EXCLUSIVE }"},
      {Add(new LifespanProperty("life", "life", {{10, 20}})),
       "{ duration: { sec: 10, nanosec: 20 } }"},
      {Add(new TimeBasedFilterProperty("tbf", "tbf", {{0, 100000000}})),
       "{ minimum_separation: { sec: 0, nanosec: 100000000 } }"},
      {Add(new DestinationOrderProperty("ord", "ord",
                                        {dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS})),
       "{ kind: BY_SOURCE_TIMESTAMP }"},
      {Add(new DeadlineProperty("dl", "dl", {{-5, 1}})),
       "{ period: { sec: INFINITE, nanosec: 1 } }"},
      {Add(new LatencyBudgetProperty("lb", "lb", {{3, 4}})),
       "{ duration: { sec: 3, nanosec: 4 } }"},
  };
  // The failure message carries the row name, so it shows which case broke.
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.property), c.text) << c.property->GetName();
    // Every policy row is expected to edit through a plain text control, even though text typed
    // there does not change the record.
    EXPECT_EQ(c.property->GetEditorClass(), wxPGEditor_TextCtrl) << c.property->GetName();
  }
  // The blank after kind: in the rel0 summary comes from its kind child, which itself shows an
  // empty text.
  EXPECT_EQ(Text(Row("rel0.kind")), "");
  // The row's variant holds the policy record under the type name dds_ReliabilityQosPolicy, the
  // type the RefFromVariant helpers read back in the later tests.
  EXPECT_EQ(Row("rel")->GetValue().GetType(), "dds_ReliabilityQosPolicy");
}

// Expected children of a policy row, in order. Each name serves as both the base name and the
// label.
struct Children {
  wxPGProperty* property;
  std::vector<const char*> names;
};

TEST_F(PolicyPropertyTest, ChildrenAreNamedAfterTheFields) {
  const Children cases[] = {
      {Add(new ReliabilityProperty("a", "a", {dds_RELIABLE_RELIABILITY_QOS, {1, 2}})),
       {"kind", "max_blocking_time"}},
      {Add(new DurabilityProperty("b", "b", {dds_VOLATILE_DURABILITY_QOS})), {"kind"}},
      {Add(new HistoryProperty("c", "c", {dds_KEEP_LAST_HISTORY_QOS, 1})), {"kind", "depth"}},
      {Add(new LivelinessProperty("d", "d", {dds_AUTOMATIC_LIVELINESS_QOS, {1, 2}})),
       {"kind", "lease_duration"}},
      {Add(new OwnershipProperty("e", "e", {dds_SHARED_OWNERSHIP_QOS})), {"kind"}},
      {Add(new LifespanProperty("f", "f", {{1, 2}})), {"duration"}},
      {Add(new TimeBasedFilterProperty("g", "g", {{1, 2}})), {"minimum_separation"}},
      {Add(new DestinationOrderProperty("h", "h",
                                        {dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS})),
       {"kind"}},
      {Add(new DeadlineProperty("i", "i", {{1, 2}})), {"period"}},
      {Add(new LatencyBudgetProperty("j", "j", {{1, 2}})), {"duration"}},
  };
  for (const auto& c : cases) {
    // ASSERT ends this test before Item(i) can be called past the real child count.
    ASSERT_EQ(c.property->GetChildCount(), c.names.size()) << c.property->GetName();
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(c.property->Item(i)->GetBaseName(), c.names[i]);
      EXPECT_EQ(c.property->Item(i)->GetLabel(), c.names[i]);
    }
  }
  // Children show single values: the kind's name, a nested duration summary, or the plain depth
  // number.
  EXPECT_EQ(Text(Row("a.kind")), "RELIABLE");
  EXPECT_EQ(Text(Row("a.max_blocking_time")), "{ sec: 1, nanosec: 2 }");
  EXPECT_EQ(Text(Row("c.depth")), "1");
}

// A child-edit case. make builds the parent only when its turn comes, because every case uses the
// name p and the previous p is deleted first. child is the dotted path of the row to edit. value
// is what the grid sets on it. summary is the parent's expected text afterwards.
struct ChildChange {
  std::function<wxPGProperty*()> make;
  const char* child;
  wxVariant value;
  const char* summary;
};

// Packs a duration into a wxVariant through the streaming operator for dds_Duration_t. This is the
// form a whole-duration child row is given in the cases below.
wxVariant Duration(int32_t sec, uint32_t nanosec) {
  wxVariant variant;
  variant << dds_Duration_t{sec, nanosec};
  return variant;
}

// Edits go through ChangePropertyValue at one, two or three levels: a kind choice, a whole
// duration, or a duration's sec or nanosec text. For example, the reliability kind set to 2 is
// expected to read RELIABLE. The nanosec text infinite and the sec text INFINITE both read
// INFINITE.
TEST_F(PolicyPropertyTest, ChildEditsUpdateTheParent) {
  const ChildChange changes[] = {
      {[] {
         return new ReliabilityProperty("p", "p", {dds_BEST_EFFORT_RELIABILITY_QOS, {1, 1}});
       },
       "p.kind", wxVariant(2L), "{ kind: RELIABLE, max_blocking_time: { sec: 1, nanosec: 1 } }"},
      {[] {
         return new ReliabilityProperty("p", "p", {dds_RELIABLE_RELIABILITY_QOS, {1, 1}});
       },
       "p.max_blocking_time", Duration(3, 400),
       "{ kind: RELIABLE, max_blocking_time: { sec: 3, nanosec: 400 } }"},
      {[] {
         return new ReliabilityProperty("p", "p", {dds_RELIABLE_RELIABILITY_QOS, {1, 1}});
       },
       "p.max_blocking_time.nanosec", wxVariant("infinite"),
       "{ kind: RELIABLE, max_blocking_time: { sec: 1, nanosec: INFINITE } }"},
      {[] { return new DurabilityProperty("p", "p", {dds_VOLATILE_DURABILITY_QOS}); }, "p.kind",
       wxVariant(3L), "{ kind: PERSISTENT }"},
      {[] {
         return new HistoryProperty("p", "p", {dds_KEEP_LAST_HISTORY_QOS, 1});
       },
       "p.kind", wxVariant(1L), "{ kind: KEEP_ALL, depth: 1 }"},
      {[] {
         return new HistoryProperty("p", "p", {dds_KEEP_LAST_HISTORY_QOS, 1});
       },
       "p.depth", wxVariant(-1L), "{ kind: KEEP_LAST, depth: LENGTH_UNLIMITED }"},
      {[] {
         return new LivelinessProperty("p", "p", {dds_AUTOMATIC_LIVELINESS_QOS, {1, 0}});
       },
       "p.kind", wxVariant(2L),
       "{ kind: MANUAL_BY_TOPIC, lease_duration: { sec: 1, nanosec: 0 } }"},
      {[] {
         return new LivelinessProperty("p", "p", {dds_AUTOMATIC_LIVELINESS_QOS, {1, 0}});
       },
       "p.lease_duration.sec", wxVariant("9"),
       "{ kind: AUTOMATIC, lease_duration: { sec: 9, nanosec: 0 } }"},
      {[] { return new OwnershipProperty("p", "p", {dds_SHARED_OWNERSHIP_QOS}); }, "p.kind",
       wxVariant(1L), "{ kind: EXCLUSIVE }"},
      {[] {
         return new LifespanProperty("p", "p", {{1, 0}});
       },
       "p.duration", Duration(0, 5), "{ duration: { sec: 0, nanosec: 5 } }"},
      {[] {
         return new TimeBasedFilterProperty("p", "p", {{1, 0}});
       },
       "p.minimum_separation", Duration(2, 0), "{ minimum_separation: { sec: 2, nanosec: 0 } }"},
      {[] {
         return new DestinationOrderProperty("p", "p",
                                             {dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS});
       },
       "p.kind", wxVariant(1L), "{ kind: BY_SOURCE_TIMESTAMP }"},
      {[] {
         return new DeadlineProperty("p", "p", {{1, 0}});
       },
       "p.period.sec", wxVariant("INFINITE"), "{ period: { sec: INFINITE, nanosec: 0 } }"},
      {[] {
         return new LatencyBudgetProperty("p", "p", {{1, 0}});
       },
       "p.duration", Duration(0, 7), "{ duration: { sec: 0, nanosec: 7 } }"},
  };
  for (const auto& change : changes) {
    // The parent must be on the page before Row can find its children by their dotted names.
    wxPGProperty* parent = Add(change.make());
    wxPGProperty* child = Row(change.child);
    ASSERT_NE(child, nullptr) << change.child;
    // ChangePropertyValue returns false when the grid does not take the value, so this also checks
    // that the child accepts the variant type it is given.
    EXPECT_TRUE(Grid()->ChangePropertyValue(child, change.value)) << change.child;
    EXPECT_EQ(Text(parent), change.summary) << change.child;
    // Deleting the row frees the name p for the next case, which adds a new row under the same
    // name.
    m_page->DeleteProperty(parent);
  }
}

// Checks the record itself, not only its text. After a duration child edit, the parent keeps its
// kind and holds both new duration fields, and the sec grandchild is refreshed to show 3.
TEST_F(PolicyPropertyTest, ChildEditReplacesTheWholeDuration) {
  auto* reliability =
      Add(new ReliabilityProperty("p", "p", {dds_RELIABLE_RELIABILITY_QOS, {1, 1}}));
  Grid()->ChangePropertyValue(Row("p.max_blocking_time"), Duration(3, 400));
  const dds_ReliabilityQosPolicy& value =
      dds_ReliabilityQosPolicyRefFromVariant(reliability->GetValue());
  EXPECT_EQ(value.kind, dds_RELIABLE_RELIABILITY_QOS);
  EXPECT_EQ(value.max_blocking_time.sec, 3);
  EXPECT_EQ(value.max_blocking_time.nanosec, 400u);
  EXPECT_EQ(Text(Row("p.max_blocking_time.sec")), "3");
}

// ChildChanged is called directly with indexes past the children: 5 for history and 2 for
// reliability, which each have two children. The record returned must equal the one passed in.
TEST_F(PolicyPropertyTest, UnknownChildIndexChangesNothing) {
  auto* history = Add(new HistoryProperty("p", "p", {dds_KEEP_ALL_HISTORY_QOS, 5}));
  wxVariant value = history->GetValue();
  wxVariant child(99L);
  const wxVariant result = history->ChildChanged(value, 5, child);
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(result).kind, dds_KEEP_ALL_HISTORY_QOS);
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(result).depth, 5);

  auto* reliability =
      Add(new ReliabilityProperty("r", "r", {dds_RELIABLE_RELIABILITY_QOS, {1, 2}}));
  wxVariant reliabilityValue = reliability->GetValue();
  // The same out-of-range index 2 is used with reliability's value; kind and nanosec must come
  // back as they were.
  const wxVariant same = reliability->ChildChanged(reliabilityValue, 2, child);
  EXPECT_EQ(dds_ReliabilityQosPolicyRefFromVariant(same).kind, dds_RELIABLE_RELIABILITY_QOS);
  EXPECT_EQ(dds_ReliabilityQosPolicyRefFromVariant(same).max_blocking_time.nanosec, 2u);
}

// A summary typed into the parent's own editor and committed leaves both the shown text and the
// record unchanged.
TEST_F(PolicyPropertyTest, TextTypedIntoThePolicyRowIsIgnored) {
  auto* history = Add(new HistoryProperty("p", "p", {dds_KEEP_ALL_HISTORY_QOS, 5}));
  TypeIntoEditor(history, "{ kind: KEEP_LAST, depth: 1 }");
  EXPECT_EQ(Text(history), "{ kind: KEEP_ALL, depth: 5 }");
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(history->GetValue()).depth, 5);
}

// Counts toolkit assertion reports while CountAssert is installed. It is reset to zero right
// before use.
int g_detachedAsserts = 0;
// Assertion handler with the toolkit's signature (file, line, function, condition, message). It
// only counts, so a report neither stops the test nor prompts.
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
  ++g_detachedAsserts;
}

// Before a property belongs to a grid, the summaries built from the children's
// shown texts have empty inner texts; the others show the record.
TEST(PolicyPropertyDetached, SummariesBeforeTheRowBelongsToAGrid) {
  // unique_ptr owns each row because no page takes them; the rows are deleted when the test ends.
  std::unique_ptr<wxPGProperty> reliability(
      new ReliabilityProperty("r", "r", {dds_RELIABLE_RELIABILITY_QOS, {2, 0}}));
  std::unique_ptr<wxPGProperty> history(
      new HistoryProperty("h", "h", {dds_KEEP_LAST_HISTORY_QOS, -1}));
  std::unique_ptr<wxPGProperty> deadline(new DeadlineProperty("d", "d", {{4, 5}}));
  std::unique_ptr<wxPGProperty> order(
      new DestinationOrderProperty("o", "o", {dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS}));
  std::unique_ptr<wxPGProperty> ownership(
      new OwnershipProperty("w", "w", {dds_EXCLUSIVE_OWNERSHIP_QOS}));
  std::unique_ptr<wxPGProperty> lifespan(new LifespanProperty("l", "l", {{1, 1}}));
  std::unique_ptr<wxPGProperty> liveliness(
      new LivelinessProperty("v", "v", {dds_AUTOMATIC_LIVELINESS_QOS, {1, 1}}));

  // Builds the summary from the row's own value by calling ValueToString with no flags, with no
  // grid involved.
  auto summary = [](wxPGProperty* property) {
    wxVariant value = property->GetValue();
    return property->ValueToString(value, 0);
  };
  // These four are expected to read fully even while detached.
  EXPECT_EQ(summary(reliability.get()),
            "{ kind: RELIABLE, max_blocking_time: { sec: 2, nanosec: 0 } }");
  EXPECT_EQ(summary(history.get()), "{ kind: KEEP_LAST, depth: LENGTH_UNLIMITED }");
  EXPECT_EQ(summary(deadline.get()), "{ period: { sec: 4, nanosec: 5 } }");
  EXPECT_EQ(summary(order.get()), "{ kind: BY_SOURCE_TIMESTAMP }");

  // A detached row has no shown text: the toolkit reports that through its
  // assertion handler (cleared in the program) and answers an empty text.
  g_detachedAsserts = 0;
  // The previous handler is kept and put back right after the three calls, so only the reports in
  // between are counted.
  wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
  const wxString ownershipText = summary(ownership.get());
  const wxString lifespanText = summary(lifespan.get());
  const wxString livelinessText = summary(liveliness.get());
  wxSetAssertHandler(previous);
  EXPECT_EQ(ownershipText, "{ kind:  }");
  EXPECT_EQ(lifespanText, "{ duration:  }");
  EXPECT_EQ(livelinessText, "{ kind: , lease_duration:  }");
  // One report per child text asked for: one for ownership's kind, one for lifespan's duration,
  // and two for liveliness's kind and lease_duration, which makes 4.
  EXPECT_EQ(g_detachedAsserts, 4);
}

}  // namespace
