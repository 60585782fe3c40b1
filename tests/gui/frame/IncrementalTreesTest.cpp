// The drain's item-by-item tree changes end where a full rebuild of the same
// registry ends: the three trees' labels, order, colours and item data.
#include "FrameProbe.h"
#include "FrameTestSupport.h"

#include "AnyMonitorWatcher.h"
#include "AppTestHarness.h"
#include "GuidText.h"
#include "Monitor.h"
#include "PendingChanges.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace frametest;

using guitest::TestDomain;

namespace {

// Marks what the engine announces, as the application does, into marks of
// the test's own.
class MarkingWatcher : public AnyMonitorWatcher {
public:
  explicit MarkingWatcher(PendingChanges& marks) : m_marks(marks) {}
  void OnParticipantDiscovered(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDiscovered); }
  void OnDataWriterDiscovered(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDiscovered); }
  void OnDataReaderDiscovered(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDiscovered); }
  void OnParticipantDisposed(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDisposed); }
  void OnDataWriterDisposed(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDisposed); }
  void OnDataReaderDisposed(Guid const& g) override { m_marks.Mark(g, PendingChanges::kDisposed); }
  void OnParticipantStatUpdated(Guid const& g) override { m_marks.Mark(g, PendingChanges::kStatistics); }

private:
  PendingChanges& m_marks;
};

// Every item under the hidden root: depth, label, colour, item data.
std::vector<std::string> Dump(wxTreeCtrl* tree) {
  std::vector<std::string> out;
  for (const wxTreeItemId& group : Children(tree, tree->GetRootItem())) {
    std::vector<wxTreeItemId> items{group};
    for (const wxTreeItemId& child : Children(tree, group)) items.push_back(child);
    for (size_t i = 0; i < items.size(); ++i) {
      std::string line = (i == 0 ? "" : "  ") + tree->GetItemText(items[i]).utf8_string();
      if (i > 0) line += " colour=" + tree->GetItemTextColour(items[i]).GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
      if (const auto* data = GuidData(tree, items[i])) line += " guid=" + GuidToStr(data->m_guid).utf8_string();
      if (const auto* topic = dynamic_cast<const TreeNodeData<MonitorFrame::TopicEntry>*>(tree->GetItemData(items[i]))) {
        line += " topic=" + std::to_string(std::get<0>(topic->m_value)) + "/" + std::get<1>(topic->m_value) + "/" +
                std::get<2>(topic->m_value);
      }
      if (i == 0 && tree->ItemHasChildren(items[i]) && !tree->IsExpanded(items[i])) line += " (collapsed)";
      out.push_back(line);
    }
  }
  return out;
}

class IncrementalTreesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(guitest::InMainLoop());
    m_incremental = new FrameProbe(nullptr, wxID_ANY, "incremental");
    m_incremental->SetChangeSource(&m_marks);
    m_reference = new FrameProbe(nullptr, wxID_ANY, "reference");
    Monitor::GetInstance().Subscribe(&m_watcher);
  }
  void TearDown() override {
    Monitor::GetInstance().Unsubscribe(&m_watcher);
    m_incremental->Destroy();
    m_reference->Destroy();
    Pump();
  }

  // Lets the drain take every mark, then compares with a full rebuild. The
  // engine announces no return of a disposed entity: the drain finds those
  // on its own within about a second.
  void ExpectSameAsFullRebuild(const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(PumpUntil([&] { return m_incremental->DrainTick() == false && m_marks.Empty(); }));
    Monitor& monitor = Monitor::GetInstance();
    m_reference->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
    auto same = [&] {
      return Dump(m_incremental->m_entityTreeByDomain) == Dump(m_reference->m_entityTreeByDomain) &&
             Dump(m_incremental->m_entityTreeByIp) == Dump(m_reference->m_entityTreeByIp) &&
             Dump(m_incremental->m_topicTree) == Dump(m_reference->m_topicTree) &&
             m_incremental->m_topicSet == m_reference->m_topicSet;
    };
    PumpUntil(same, 3000);
    EXPECT_EQ(Dump(m_incremental->m_entityTreeByDomain), Dump(m_reference->m_entityTreeByDomain));
    EXPECT_EQ(Dump(m_incremental->m_entityTreeByIp), Dump(m_reference->m_entityTreeByIp));
    EXPECT_EQ(Dump(m_incremental->m_topicTree), Dump(m_reference->m_topicTree));
    EXPECT_EQ(m_incremental->m_topicSet, m_reference->m_topicSet);
  }

  PendingChanges m_marks;
  MarkingWatcher m_watcher{m_marks};
  FrameProbe* m_incremental = nullptr;
  FrameProbe* m_reference = nullptr;
};

guitest::Endpoint Writer(uint32_t peer, uint32_t n, const std::string& topic) {
  return guitest::Endpoint{guitest::MakeGuid(peer, guitest::UserWriterId(n)), topic, "demo::T", {}};
}

}  // namespace

TEST_F(IncrementalTreesTest, AScriptedSequenceEndsAsAFullRebuild) {
  TestDomain domain(61);
  ASSERT_TRUE(domain.Watched());
  const Guid a = guitest::MakeGuid(1), b = guitest::MakeGuid(2), c = guitest::MakeGuid(3), d = guitest::MakeGuid(4);

  domain.AddParticipant(a, "name=a;namespace=/s;", {10, 0, 0, 5});
  domain.AddParticipant(b, "name=b;namespace=/s;", {10, 0, 0, 9});
  domain.AddWriter(Writer(1, 1, "First"));
  domain.AddWriter(Writer(2, 1, "Second"));
  domain.AddWriter(Writer(2, 2, "First"));
  ExpectSameAsFullRebuild("first participants and topics");
  ASSERT_EQ(Children(m_incremental->m_entityTreeByIp, m_incremental->m_entityTreeByIp->GetRootItem()).size(), 2u);

  // 1.2.3.7 sorts between 10.0.0.5 and 10.0.0.9 by its little-endian value.
  domain.AddParticipant(c, "name=c;namespace=/s;", {1, 2, 3, 7});
  ExpectSameAsFullRebuild("an address that sorts mid-list");
  EXPECT_EQ(m_incremental->m_entityTreeByIp->GetItemText(
                Children(m_incremental->m_entityTreeByIp, m_incremental->m_entityTreeByIp->GetRootItem())[1]),
            "1.2.3.7");

  // An endpoint before its participant: its topic waits for it.
  domain.AddWriter(Writer(4, 1, "Early"));
  ExpectSameAsFullRebuild("an endpoint before its participant");
  domain.AddParticipant(d, "name=d;namespace=/s;", {10, 0, 0, 5});
  ExpectSameAsFullRebuild("its participant arrives");

  // The first endpoint of "First" leaves: the topic moves to its next one.
  domain.DisposeWriter(Writer(1, 1, "First"));
  ExpectSameAsFullRebuild("a topic whose first endpoint leaves");
  domain.DisposeWriter(Writer(2, 2, "First"));
  ExpectSameAsFullRebuild("a topic whose last endpoint leaves");

  // A disposal and a return, shown and hidden.
  domain.DisposeParticipant(b, "name=b;namespace=/s;");
  ExpectSameAsFullRebuild("a disposed participant");
  domain.AddParticipant(b, "name=b;namespace=/s;", {10, 0, 0, 9});
  ExpectSameAsFullRebuild("its return");
  domain.AddParticipant(a, "name=renamed;namespace=/s;", {10, 0, 0, 5});
  ExpectSameAsFullRebuild("a participant's new name");
  domain.AddWriter(Writer(1, 1, "First"));
  ExpectSameAsFullRebuild("an endpoint's return");

  // In one drain: the first endpoint of "First" comes back under another
  // topic, which takes the place "First" leaves, then goes.
  domain.SetOverlapped(true);
  domain.DisposeWriter(Writer(1, 1, "First"));
  domain.AddWriter(Writer(1, 1, "Renamed"));
  domain.AddWriter(Writer(3, 1, "Third"));
  domain.WaitForCalls(false);
  domain.SetOverlapped(false);
  ExpectSameAsFullRebuild("an endpoint back under another topic");
  domain.DisposeWriter(Writer(1, 1, "Renamed"));
  ExpectSameAsFullRebuild("that topic gone again");

  VaduzEdiMonitorApp& app = wxGetApp();
  const bool shown = app.IsDisposedEntitiesShown();
  app.SetDisposedEntitiesShown(false);
  m_incremental->SetEntityList(Monitor::GetInstance().GetWatchedDomainIdList(), Monitor::GetInstance().GetEntityList());
  domain.DisposeParticipant(c, "name=c;namespace=/s;");
  domain.DisposeWriter(Writer(2, 1, "Second"));
  ExpectSameAsFullRebuild("disposals while disposed entities are hidden");
  domain.AddParticipant(c, "name=c;namespace=/s;", {1, 2, 3, 7});
  ExpectSameAsFullRebuild("a return while disposed entities are hidden");
  app.SetDisposedEntitiesShown(shown);
}

// The items a drain inserts are measured and placed by that drain, inside
// its time slice, and not left to the next idle pass.
TEST_F(IncrementalTreesTest, TheDrainLaysOutTheItemsItInserts) {
  TestDomain domain(62);
  ASSERT_TRUE(domain.Watched());
  // Groups that exist and are expanded already: expanding one lays the
  // tree out, which would hide what the drain does.
  domain.AddParticipant(guitest::MakeGuid(6), "name=first;namespace=/s;", {10, 0, 0, 7});
  domain.AddWriter(Writer(6, 1, "First"));
  ASSERT_TRUE(PumpUntil([&] { return m_incremental->DrainTick() == false && m_marks.Empty(); }));
  Pump();

  // The calls run on the middleware thread while no GUI event is handled.
  domain.SetOverlapped(true);
  domain.AddParticipant(guitest::MakeGuid(7), "name=measured;namespace=/s;", {10, 0, 0, 7});
  domain.AddWriter(Writer(7, 1, "Measured"));
  domain.WaitForCalls(false);
  ASSERT_FALSE(m_marks.Empty());
  while (m_incremental->DrainTick()) {
  }

  int measured = 0;
  for (wxTreeCtrl* tree : {static_cast<wxTreeCtrl*>(m_incremental->m_entityTreeByDomain),
                           static_cast<wxTreeCtrl*>(m_incremental->m_entityTreeByIp),
                           static_cast<wxTreeCtrl*>(m_incremental->m_topicTree)}) {
    for (const wxTreeItemId& group : Children(tree, tree->GetRootItem())) {
      for (const wxTreeItemId& item : Children(tree, group)) {
        wxRect label;
        ASSERT_TRUE(tree->GetBoundingRect(item, label, true)) << tree->GetItemText(item);
        EXPECT_GT(label.width, 0) << tree->GetItemText(item);
        EXPECT_GT(label.y, 0) << tree->GetItemText(item);  // below its group
        ++measured;
      }
    }
  }
  EXPECT_EQ(measured, 6);  // two participants in both entity trees, two topics
}
