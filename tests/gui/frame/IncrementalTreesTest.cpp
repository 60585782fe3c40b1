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

#include <functional>
#include <memory>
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

  // Runs the drain until it has nothing left: no mark waits and no tick
  // leaves work.
  void DrainUntilIdle() {
    for (int ticks = 0; m_incremental->DrainTick() || !m_marks.Empty(); ++ticks) {
      ASSERT_LT(ticks, 10000) << "the drain never ends";
    }
  }

  // Lets the drain take every mark, then compares with a full rebuild. The
  // engine announces no return of a disposed entity: the drain finds those
  // on its own, within as many idle ticks as it waits between two looks.
  void ExpectSameAsFullRebuild(const char* step) {
    SCOPED_TRACE(step);
    DrainUntilIdle();
    for (int i = 0; i < MonitorFrame::kIdleTicksPerReconcile; ++i) m_incremental->DrainTick();
    DrainUntilIdle();
    Monitor& monitor = Monitor::GetInstance();
    m_reference->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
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

// Middleware threads go on changing records while a full rebuild draws the
// trees (the operator has added a domain, or ticked "show disposed"): what
// changed then is not drawn, and the drain brings it in afterwards.
TEST_F(IncrementalTreesTest, ChangesWhileAFullRebuildDrawsReachTheTrees) {
  using Step = std::function<void(TestDomain&)>;
  struct Case {
    const char* name;
    bool disposedShown;
    bool byNewDomain;  // the rebuild comes with a domain added, else with the box
    Step before;       // drained before the rebuild
    Step during;       // while the rebuild draws
    Step after;        // none, or a change drained after the first comparison
  };
  const Guid p = guitest::MakeGuid(1), q = guitest::MakeGuid(2);
  const auto participant = [p](TestDomain& d) { d.AddParticipant(p, "name=a;namespace=/w;", {10, 0, 0, 5}); };
  const auto withWriter = [&](TestDomain& d) {
    participant(d);
    d.AddWriter(Writer(1, 1, "Topic"));
  };
  const Case cases[] = {
      {"a participant disposed, disposed ones shown", true, false, participant,
       [p](TestDomain& d) { d.DisposeParticipant(p, "name=a;namespace=/w;"); }, nullptr},
      {"a participant disposed, disposed ones hidden", false, true, participant,
       [p](TestDomain& d) { d.DisposeParticipant(p, "name=a;namespace=/w;"); }, nullptr},
      {"the last endpoint of a topic disposed, then back", true, true, withWriter,
       [](TestDomain& d) { d.DisposeWriter(Writer(1, 1, "Topic")); },
       [](TestDomain& d) { d.AddWriter(Writer(1, 1, "Topic")); }},
      {"an endpoint known from its description confirmed by discovery", true, false,
       [&](TestDomain& d) {
         participant(d);
         d.DescribeWriter(Writer(1, 1, "Topic"), "", dds_DataWriterQos{});
       },
       [](TestDomain& d) { d.AddWriter(Writer(1, 1, "Topic")); }, nullptr},
      {"a participant renamed", true, false, participant,
       [p](TestDomain& d) { d.AddParticipant(p, "name=renamed;namespace=/w;", {10, 0, 0, 5}); }, nullptr},
      {"a participant's return", true, true,
       [&](TestDomain& d) {
         participant(d);
         d.DisposeParticipant(p, "name=a;namespace=/w;");
       },
       participant, nullptr},
      {"an endpoint's return", false, false,
       [&](TestDomain& d) {
         withWriter(d);
         d.DisposeWriter(Writer(1, 1, "Topic"));
       },
       [](TestDomain& d) { d.AddWriter(Writer(1, 1, "Topic")); }, nullptr},
      // Known from its disposal only, without an address, until discovery
      // brings one: its address group changes.
      {"a participant's first address", true, true,
       [&](TestDomain& d) {
         participant(d);
         d.DisposeParticipant(q, "name=b;namespace=/w;");
       },
       [q](TestDomain& d) { d.AddParticipant(q, "name=b;namespace=/w;", {10, 0, 0, 1}); }, nullptr},
  };
  VaduzEdiMonitorApp& app = wxGetApp();
  const bool shown = app.IsDisposedEntitiesShown();
  int domainId = 63;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDomain domain(domainId++);
    ASSERT_TRUE(domain.Watched());
    // A rebuild for the box comes with the box changed.
    app.SetDisposedEntitiesShown(c.byNewDomain ? c.disposedShown : !c.disposedShown);
    c.before(domain);
    ExpectSameAsFullRebuild("before");

    // The change runs on the middleware thread while the GUI thread stays
    // inside the rebuild.
    m_incremental->m_whenTreesRedrawn = [&] {
      domain.SetOverlapped(true);
      c.during(domain);
      domain.WaitForCalls(false);
      domain.SetOverlapped(false);
    };
    std::unique_ptr<TestDomain> added;
    if (c.byNewDomain) {
      added = std::make_unique<TestDomain>(domain.Id() + 100);
      m_incremental->DrainTick();
    } else {
      app.SetDisposedEntitiesShown(c.disposedShown);
      Monitor& monitor = Monitor::GetInstance();
      m_incremental->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
    }
    const bool rebuilt = !m_incremental->m_whenTreesRedrawn;
    m_incremental->m_whenTreesRedrawn = nullptr;
    ASSERT_TRUE(rebuilt) << "no full rebuild";
    ExpectSameAsFullRebuild("after the rebuild");
    if (c.after) {
      c.after(domain);
      ExpectSameAsFullRebuild("a later change");
    }
  }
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
  DrainUntilIdle();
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
