// The participant page over a registry built through the Monitor's
// handlers: its graph, its entity list with the four options, the entity it
// shows in the main frame, and its closing while work is queued.
#include "ParticipantPageFixture.h"

#include "DrainTestSupport.h"
#include "GuidClientData.h"

#include "EndpointInfo.h"
#include "GuidText.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "VaduzEdiMonitorApp.h"

#include <wx/app.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace {

using guitest::BuiltinWriterId;
using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::UserReaderId;
using guitest::UserWriterId;
using Rows = std::vector<std::vector<std::string>>;

// The page's participant, two named peers and an unnamed one.
const Guid P = MakeGuid(1);
// S is announced without user data, so the graph labels it by its Guid prefix rather than by a
// name.
const Guid Q = MakeGuid(2);
const Guid S = MakeGuid(3);
// The graph names a peer from the namespace and name in this text, so Q appears as
// "DP[/demo/listener]".
const char* const P_USER_DATA = "name=talker;namespace=/demo;";
const char* const Q_USER_DATA = "name=listener;namespace=/demo;";

// Writer and Reader build user endpoints of participant `peer` with entity number `n`. The type
// defaults to "T" and the last field is left empty.
Endpoint Writer(uint32_t peer, uint32_t n, const std::string& topic, const std::string& type = "T") {
  return {MakeGuid(peer, UserWriterId(n)), topic, type, {}};
}
Endpoint Reader(uint32_t peer, uint32_t n, const std::string& topic, const std::string& type = "T") {
  return {MakeGuid(peer, UserReaderId(n)), topic, type, {}};
}

// The participant's prefix as UTF-8, used to build the expected label of the unnamed peer S.
std::string Prefix(const Guid& g) { return std::string(GuidPrefixToStr(g).utf8_str()); }

// The fields are given positionally: count, count change, bytes, bytes change.
DDSMonitoring_PacketStatistics Stats(uint64_t count, uint64_t countChange, uint64_t bytes, uint64_t bytesChange) {
  return {count, countChange, bytes, bytesChange};
}

// `scale` multiplies every field. With scale 2, the sent-samples change becomes 3*2=6 and the
// bytes change 96*2=192, which are the first two cells of the "doubled" row.
DDSMonitoring_SimpleDataWriterEntityStatistics WriterStats(uint64_t scale = 1) {
  DDSMonitoring_SimpleDataWriterEntityStatistics s{};
  s.sent_samples = Stats(120 * scale, 3 * scale, 4800 * scale, 96 * scale);
  s.sent_unicast = Stats(10 * scale, 1 * scale, 1000 * scale, 100 * scale);
  s.sent_multicast = Stats(20 * scale, 2 * scale, 2000 * scale, 200 * scale);
  s.sent_shmem = Stats(30 * scale, 3 * scale, 3000 * scale, 300 * scale);
  return s;
}

// s{} zero-fills every field left unset, so the reader's sent samples and multicast cells read 0.
DDSMonitoring_SimpleDataReaderEntityStatistics ReaderStats() {
  DDSMonitoring_SimpleDataReaderEntityStatistics s{};
  s.recv_samples = Stats(50, 5, 500, 50);
  s.sent_unicast = Stats(7, 7, 70, 70);
  s.sent_shmem = Stats(9, 9, 90, 90);
  return s;
}

// Builds the 15 cells in the list's column order: kind, id, topic, type, then ten statistics, then
// the status, which is empty unless given.
std::vector<std::string> Row(const char* kind, const char* id, const char* topic, const char* type,
                             std::vector<std::string> stats, const char* status = "") {
  std::vector<std::string> row = {kind, id, topic, type};
  row.insert(row.end(), stats.begin(), stats.end());
  row.push_back(status);
  return row;
}

// The ten statistics cells of an endpoint for which no statistics have arrived.
const std::vector<std::string> ZERO(10, "0");

// ---------------------------------------------------------------------------
// The graph

TEST_F(ParticipantPageTest, TheGraphShowsTheParticipantsEndpointsAndThePeersOnTheirTopics) {
  // A second domain, 43. None of its participants or endpoints may reach the page.
  guitest::TestDomain other(43);
  ASSERT_TRUE(other.Watched());
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  m_domain->AddParticipant(S);
  other.AddParticipant(MakeGuid(5), "name=far;namespace=/demo;");

  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddReader(Reader(1, 1, "A"));
  m_domain->AddWriter(Writer(1, 2, "B"));
  m_domain->AddWriter({MakeGuid(1, BuiltinWriterId(1)), "A", "T", {}});  // built-in: never on the graph
  m_domain->AddWriter(Writer(1, 3, "C"));
  m_domain->DisposeWriter(Writer(1, 3, "C"));  // disposed: not placed, so C is no key of the page

  m_domain->AddReader(Reader(2, 1, "A"));       // shares A/T
  m_domain->AddWriter(Writer(2, 1, "C"));       // a key the page does not use
  m_domain->AddReader(Reader(2, 2, "A", "U"));  // same topic, other type
  m_domain->AddWriter(Writer(3, 1, "A"));       // unnamed peer
  m_domain->AddWriter(Writer(4, 1, "A"));       // its participant was never announced
  other.AddWriter(Writer(5, 1, "A"));           // a peer of another domain

  Open(P);
  // The unnamed peer's label is built from its prefix, as the page does.
  const std::string s = "DP[" + Prefix(S) + "]";
  // Entries starting with L lie under the page's participant, R under a peer, and T are topic
  // boxes written "topic|type". The list is written in sorted order because the graph is compared
  // sorted.
  EXPECT_EQ(SortedGraph(*m_page->m_logicalView),
            WaitGraph({"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                       "L Domain Participant/DR[00000107] <A|T", "L Domain Participant/DW[00000202] >B|T",
                       "R DP[/demo/listener]", "R DP[/demo/listener]/DR[00000107] <A|T", "R " + s,
                       "R " + s + "/DW[00000102] >A|T", "T A|T", "T B|T"}));

  // Nodes carry their entities' Guids, never record pointers.
  GraphicalView* view = m_page->m_logicalView;
  // Pairs each node with the Guid it must carry: the root, a local writer, a peer and a peer's
  // reader.
  const std::pair<GraphicalViewNode, Guid> nodes[] = {{m_page->m_rootNode, P},
                                                      {m_page->m_nodes.at(Writer(1, 1, "A").guid), Writer(1, 1, "A").guid},
                                                      {m_page->m_nodes.at(Q), Q},
                                                      {m_page->m_nodes.at(Reader(2, 1, "A").guid), Reader(2, 1, "A").guid}};
  for (const auto& [node, guid] : nodes) {
    // The item data stays null; the Guid is held only as client data.
    EXPECT_EQ(view->GetNodeItemData(node), nullptr);
    const auto* data = dynamic_cast<const GuidClientData*>(view->GetNodeClientData(node));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_guid, guid);
  }
  // The topics map is keyed by topic and type joined with a backspace character. For A/T its count
  // is 2, matching the local writer and reader; the peers' two endpoints on A/T are not counted.
  EXPECT_EQ(m_page->m_topics.at(std::string("A\x08T")).second, 2u);
}

TEST_F(ParticipantPageTest, TheGraphFollowsDiscoveryAndNamesPeersFromTheirUserData) {
  m_domain->AddParticipant(P, P_USER_DATA);
  Open(P);
  // At open only the root exists, since the participant had no endpoints yet.
  EXPECT_EQ(DumpGraph(*m_page->m_logicalView), std::vector<std::string>{"L Domain Participant"});

  // Each call below comes from a worker thread, as the middleware's do.
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddWriter({MakeGuid(1, BuiltinWriterId(2)), "A", "T", {}});
  m_domain->AddParticipant(Q, Q_USER_DATA);  // named as it is discovered
  m_domain->AddReader(Reader(2, 1, "A"));
  m_domain->AddParticipant(S);
  m_domain->AddWriter(Writer(3, 1, "A"));
  m_domain->AddWriter(Writer(2, 2, "D"));  // no local endpoint on D/T yet
  const std::string s = "DP[" + Prefix(S) + "]";
  // The expectation is already sorted, so WaitGraph's result must equal the same list.
  EXPECT_EQ(WaitGraph({"L Domain Participant", "L Domain Participant/DW[00000102] >A|T", "R DP[/demo/listener]",
                       "R DP[/demo/listener]/DR[00000107] <A|T", "R " + s, "R " + s + "/DW[00000102] >A|T",
                       "T A|T"}),
            std::vector<std::string>({"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                                      "R DP[/demo/listener]", "R DP[/demo/listener]/DR[00000107] <A|T", "R " + s,
                                      "R " + s + "/DW[00000102] >A|T", "T A|T"}));

  // The first local endpoint on D/T brings the peer's writer on it.
  m_domain->AddReader(Reader(1, 2, "D"));
  const auto graph = WaitGraph({"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                                "L Domain Participant/DR[00000207] <D|T", "R DP[/demo/listener]",
                                "R DP[/demo/listener]/DR[00000107] <A|T", "R DP[/demo/listener]/DW[00000202] >D|T",
                                "R " + s, "R " + s + "/DW[00000102] >A|T", "T A|T", "T D|T"});
  EXPECT_EQ(graph.size(), 10u);
  EXPECT_EQ(DumpGraph(*m_page->m_logicalView).back(), "T D|T");  // a new box goes after the others
}

TEST_F(ParticipantPageTest, ATopicBoxGoesWithItsLastLocalEndpointAndTakesThePeersAlong) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddWriter(Writer(1, 2, "A"));
  m_domain->AddReader(Reader(2, 1, "A"));
  m_domain->AddWriter({MakeGuid(1, BuiltinWriterId(1)), "A", "T", {}});
  Open(P);
  const std::vector<std::string> full = {"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                                         "L Domain Participant/DW[00000202] >A|T", "R DP[/demo/listener]",
                                         "R DP[/demo/listener]/DR[00000107] <A|T", "T A|T"};
  // A sorted copy of `full` is compared, so the check does not depend on the order the list is
  // written in.
  EXPECT_EQ(WaitGraph(full), [&] { auto f = full; std::sort(f.begin(), f.end()); return f; }());

  // Disposing an endpoint that was never placed changes nothing.
  m_domain->DisposeWriter({MakeGuid(1, BuiltinWriterId(1)), "A", "T", {}});
  // DrainAll runs every queued item first, so the unchanged size shows the disposal was handled,
  // not merely pending.
  guitest::DrainAll(*m_page);
  EXPECT_EQ(SortedGraph(*m_page->m_logicalView).size(), full.size());

  // The second local writer still holds A/T, so the topic box and the peer's reader stay: five
  // entries.
  m_domain->DisposeWriter(Writer(1, 1, "A"));
  EXPECT_EQ(WaitGraph({"L Domain Participant", "L Domain Participant/DW[00000202] >A|T", "R DP[/demo/listener]",
                       "R DP[/demo/listener]/DR[00000107] <A|T", "T A|T"})
                .size(),
            5u);
  // Disposing the last local endpoint on A/T removes its box, and the peer and its reader go with
  // it.
  m_domain->DisposeWriter(Writer(1, 2, "A"));
  EXPECT_EQ(WaitGraph({"L Domain Participant"}), std::vector<std::string>{"L Domain Participant"});
  // Both maps must be emptied as well, not only the drawing.
  EXPECT_TRUE(m_page->m_nodes.empty());
  EXPECT_TRUE(m_page->m_topics.empty());
}

// Two notifications that overlap place one endpoint once, so that its
// disposal leaves nothing behind.
TEST_F(ParticipantPageTest, OverlappingNotificationsPlaceAnEndpointOnceAndDisposalLeavesNothing) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  Open(P);

  // Remote: the local writer's pass over A/T already finds the peer's reader
  // whose own notification is still queued.
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddReader(Reader(2, 1, "A"));
  // Local: a writer announced to the page three times before any runs.
  m_domain->AddWriter(Writer(1, 2, "B"));
  // Two more notifications for the same writer from another thread make three in all before the
  // GUI thread runs any of them.
  guitest::OnWorkerThread([&] {
    m_page->OnDataWriterDiscovered(Writer(1, 2, "B").guid);
    m_page->OnDataWriterDiscovered(Writer(1, 2, "B").guid);
  });
  const std::vector<std::string> expected = {"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                                             "L Domain Participant/DW[00000202] >B|T", "R DP[/demo/listener]",
                                             "R DP[/demo/listener]/DR[00000107] <A|T", "T A|T", "T B|T"};
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(WaitGraph(expected), sorted);
  // Draining after the match ensures no late duplicate node appears once the queue is empty.
  guitest::DrainAll(*m_page);
  EXPECT_EQ(SortedGraph(*m_page->m_logicalView), sorted);

  // Had any endpoint been placed twice, a node would remain after these three disposals.
  m_domain->DisposeReader(Reader(2, 1, "A"));
  m_domain->DisposeWriter(Writer(1, 1, "A"));
  m_domain->DisposeWriter(Writer(1, 2, "B"));
  EXPECT_EQ(WaitGraph({"L Domain Participant"}), std::vector<std::string>{"L Domain Participant"});
  guitest::DrainAll(*m_page);
  EXPECT_EQ(DumpGraph(*m_page->m_logicalView), std::vector<std::string>{"L Domain Participant"});
}

TEST_F(ParticipantPageTest, AClickOnANodeShowsItsEntityInTheMainFrame) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddReader(Reader(2, 1, "A"));
  Open(P);
  // Pending events run first, so the nodes exist before their rectangles are read.
  guitest::Pump();
  GraphicalView* view = m_page->m_logicalView;

  // `click` converts a logical point to scrolled coordinates and sends motion, press and release
  // there, as a real click would.
  auto click = [&](const wxPoint& point) {
    const wxPoint at = view->CalcScrolledPosition(point);
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetPosition(at);
      event.SetEventObject(view);
      view->ProcessWindowEvent(event);
    }
  };
  // The centre of a node's rectangle, in unscrolled coordinates, since `click` does the
  // conversion.
  auto centre = [&](const GraphicalViewNode& node) {
    const wxRect r = view->GetNodeRect(node);
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
  };

  const GraphicalViewNode writer = m_page->m_nodes.at(Writer(1, 1, "A").guid);
  click(centre(writer));
  // Asserted first because the next checks dereference the result.
  ASSERT_TRUE(SelectedEntity());
  EXPECT_EQ(SelectedEntity()->m_guid, Writer(1, 1, "A").guid);

  click(centre(m_page->m_nodes.at(Reader(2, 1, "A").guid)));
  EXPECT_EQ(SelectedEntity()->m_guid, Reader(2, 1, "A").guid);

  // The root, clicked on its label above its children.
  const wxRect root = view->GetNodeRect(m_page->m_rootNode);
  // The point (3,3) inside the root's rectangle lies above all its children, so the hit goes to
  // the root itself.
  click(wxPoint(root.x + 3, root.y + 3));
  EXPECT_EQ(SelectedEntity()->m_guid, P);

  // Empty space clears the graph's selection and shows nothing new.
  click(wxPoint(2, 2));
  EXPECT_FALSE(view->GetSelection().IsOk());
  EXPECT_EQ(SelectedEntity()->m_guid, P);
}

// ---------------------------------------------------------------------------
// The entity list

TEST_F(ParticipantPageTest, TheListShowsEachEndpointWithItsLatestChangesAndFollowsStatistics) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddReader(Reader(1, 1, "A"));
  m_domain->AddWriter({MakeGuid(1, BuiltinWriterId(1)), "DCPSPublication", "PublicationBuiltinTopicData", {}});
  m_domain->AddWriter(Writer(1, 3, "C"));
  m_domain->DisposeWriter(Writer(1, 3, "C"));
  m_domain->AddWriter(Writer(2, 1, "A"));  // another participant's
  // The statistics are set before Open, so the page's first build reads them.
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, WriterStats());
  m_domain->ReaderStatistics(Reader(1, 1, "A").guid, ReaderStats());
  Open(P);

  // Totals are off, so changes are shown: samples 3/96, no received samples for a writer, then
  // unicast 1/100, multicast 2/200 and shmem 3/300.
  const auto changes = Row("Writer", "00000102", "A", "T", {"3", "96", "0", "0", "1", "100", "2", "200", "3", "300"});
  // The reader's received samples fill rcount/rsize (5/50); its unicast 7/70 and shmem 9/90 come
  // from its sent fields, and multicast stays 0.
  const auto readerRow = Row("Reader", "00000107", "A", "T", {"0", "0", "5", "50", "7", "70", "0", "0", "9", "90"});
  const auto builtin = Row("Writer", "000001C2", "DCPSPublication", "PublicationBuiltinTopicData", ZERO);
  const auto disposed = Row("Writer", "00000302", "C", "T", ZERO, "Disposed");
  // Rows follow the order of addition. The other participant's writer is absent, the built-in
  // writer shows zeros, and the disposed writer is marked.
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{changes, readerRow, builtin, disposed}));

  // Statistics of a listed endpoint rewrite its row; those of another
  // participant's endpoint change nothing.
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, WriterStats(2));
  m_domain->WriterStatistics(Writer(2, 1, "A").guid, WriterStats(5));
  const auto doubled = Row("Writer", "00000102", "A", "T", {"6", "192", "0", "0", "2", "200", "4", "400", "6", "600"});
  // The row for peer 2's writer (scale 5) never appears.
  EXPECT_EQ(WaitList({doubled, readerRow, builtin, disposed}), (Rows{doubled, readerRow, builtin, disposed}));

  // Totals, at the rebuild and at later updates.
  SetOption(m_page->m_checkShowTotalStat, true);
  // With totals on, the count fields are shown at the last scale, 2: samples 120*2=240 and
  // 4800*2=9600, unicast 20/2000, multicast 40/4000, shmem 60/6000.
  const auto totals = Row("Writer", "00000102", "A", "T",
                          {"240", "9600", "0", "0", "20", "2000", "40", "4000", "60", "6000"});
  // In ReaderStats, unicast and shmem have count equal to change, so only rcount/rsize change
  // here, to 50/500.
  const auto readerTotals = Row("Reader", "00000107", "A", "T", {"0", "0", "50", "500", "7", "70", "0", "0", "9", "90"});
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{totals, readerTotals, builtin, disposed}));
  // A later update at scale 3 must also be shown as totals: 360 and 14400.
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, WriterStats(3));
  const auto tripled = Row("Writer", "00000102", "A", "T",
                           {"360", "14400", "0", "0", "30", "3000", "60", "6000", "90", "9000"});
  EXPECT_EQ(WaitList({tripled, readerTotals, builtin, disposed}), (Rows{tripled, readerTotals, builtin, disposed}));

  // A new endpoint comes at the end with its current statistics.
  m_domain->AddWriter(Writer(1, 4, "E"));
  m_domain->WriterStatistics(Writer(1, 4, "E").guid, WriterStats());
  const auto added = Row("Writer", "00000402", "E", "T",
                         {"120", "4800", "0", "0", "10", "1000", "20", "2000", "30", "3000"});
  EXPECT_EQ(WaitList({tripled, readerTotals, builtin, disposed, added}),
            (Rows{tripled, readerTotals, builtin, disposed, added}));
}

TEST_F(ParticipantPageTest, TheOptionsFilterTheRowsAndHideTheEntityIdColumn) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddWriter({MakeGuid(1, BuiltinWriterId(1)), "DCPSPublication", "PublicationBuiltinTopicData", {}});
  m_domain->AddReader(Reader(1, 3, "C"));
  m_domain->DisposeReader(Reader(1, 3, "C"));
  m_domain->AddReader(Reader(1, 4, "A"));
  Open(P);
  const auto w1 = Row("Writer", "00000102", "A", "T", ZERO);
  const auto builtin = Row("Writer", "000001C2", "DCPSPublication", "PublicationBuiltinTopicData", ZERO);
  const auto disposed = Row("Reader", "00000307", "C", "T", ZERO, "Disposed");
  const auto r4 = Row("Reader", "00000407", "A", "T", ZERO);
  ASSERT_EQ(ListCells(*m_page->m_entityList), (Rows{w1, builtin, disposed, r4}));

  // The list is read at once, so the rebuild happens while the option is set.
  SetOption(m_page->m_checkShowBuiltinEntity, false);
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{w1, disposed, r4}));
  // A built-in endpoint's statistics do not bring its row back.
  m_domain->WriterStatistics(MakeGuid(1, BuiltinWriterId(1)), WriterStats());
  guitest::DrainAll(*m_page);
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{w1, disposed, r4}));

  SetOption(m_page->m_checkShowDisposedEntity, false);
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{w1, r4}));
  // Disposed afterwards: the row stays, marked, and its statistics no
  // longer change it.
  m_domain->DisposeWriter(Writer(1, 1, "A"));
  const auto w1Disposed = Row("Writer", "00000102", "A", "T", ZERO, "Disposed");
  EXPECT_EQ(WaitList({w1Disposed, r4}), (Rows{w1Disposed, r4}));
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, WriterStats());
  guitest::DrainAll(*m_page);
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{w1Disposed, r4}));
  // Until the next rebuild, which also shows the built-in writer's
  // statistics that came while it was filtered out.
  SetOption(m_page->m_checkShowBuiltinEntity, true);
  const auto builtinStats = Row("Writer", "000001C2", "DCPSPublication", "PublicationBuiltinTopicData",
                                {"3", "96", "0", "0", "1", "100", "2", "200", "3", "300"});
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{builtinStats, r4}));

  ASSERT_FALSE(m_page->m_entityIdColumn->IsHidden());
  SetOption(m_page->m_checkShowEntityId, false);
  EXPECT_TRUE(m_page->m_entityIdColumn->IsHidden());
  EXPECT_EQ(ListCells(*m_page->m_entityList), (Rows{builtinStats, r4}));  // the cells stay
  SetOption(m_page->m_checkShowEntityId, true);
  EXPECT_FALSE(m_page->m_entityIdColumn->IsHidden());
  // The graph is not affected by the options.
  EXPECT_EQ(SortedGraph(*m_page->m_logicalView),
            (std::vector<std::string>{"L Domain Participant", "L Domain Participant/DR[00000407] <A|T", "T A|T"}));
}

TEST_F(ParticipantPageTest, AnActivatedRowShowsItsEndpointAfterTheEvent) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  m_domain->AddReader(Reader(1, 2, "A"));
  Open(P);
  ASSERT_EQ(m_page->m_entityList->GetItemCount(), 2);

  // Activates row 1, the reader, through the list's own event handling.
  wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, m_page->m_entityList, m_page->m_entityList->RowToItem(1));
  m_page->m_entityList->ProcessWindowEvent(event);
  const auto before = SelectedEntity();
  EXPECT_TRUE(!before || before->m_guid != Reader(1, 2, "A").guid);  // queued, not at once
  // The selection is made once pending events run.
  ASSERT_TRUE(guitest::PumpUntil([] { return SelectedEntity() != nullptr; }));
  EXPECT_EQ(SelectedEntity()->m_guid, Reader(1, 2, "A").guid);
}

// ---------------------------------------------------------------------------
// Lifetime

TEST_F(ParticipantPageTest, AClosedPageRunsNoneOfItsQueuedWork) {
  m_domain->AddParticipant(P, P_USER_DATA);
  m_domain->AddParticipant(Q, Q_USER_DATA);
  m_domain->AddWriter(Writer(1, 1, "A"));
  Open(P);
  guitest::Pump();
  // Only the local writer and its topic box, since Q has no endpoints yet.
  const std::vector<std::string> opened = {"L Domain Participant", "L Domain Participant/DW[00000102] >A|T",
                                           "T A|T"};
  ASSERT_EQ(DumpGraph(*m_page->m_logicalView), opened);

  // Work of every kind waits on the page, none of it applied yet.
  // The GUI thread does not turn until every call has been handled.
  m_domain->SetOverlapped(true);
  m_domain->AddReader(Reader(2, 1, "A"));
  m_domain->AddWriter(Writer(1, 2, "A"));
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, WriterStats());
  m_domain->DisposeWriter(Writer(1, 1, "A"));
  m_domain->AddParticipant(S, "name=late;namespace=/demo;");
  m_domain->WaitForCalls(false);
  m_domain->SetOverlapped(false);
  // Nothing queued has touched the graph or the list yet.
  ASSERT_EQ(DumpGraph(*m_page->m_logicalView), opened);
  ASSERT_EQ(m_page->m_entityList->GetItemCount(), 1);
  EXPECT_EQ(m_page->GetPendingCount(), 4u);  // the statistics merge into the writer's disposal
  // A weak reference turns null when the window is destroyed, so the check proves Destroy took
  // effect at once.
  wxWeakRef<wxWindow> closed(m_page);
  m_page->Destroy();
  m_page = nullptr;
  EXPECT_FALSE(closed);
  // Notifications after the page went reach no page; a queued call on the
  // freed page would be reported by the sanitizers.
  m_domain->AddWriter(Writer(1, 3, "A"));
  m_domain->WriterStatistics(Writer(1, 2, "A").guid, WriterStats());
  guitest::Pump(20);

  // A page opened now shows the registry as it is.
  Open(P);
  const std::vector<std::string> now = {"L Domain Participant", "L Domain Participant/DW[00000202] >A|T",
                                        "L Domain Participant/DW[00000302] >A|T", "R DP[/demo/listener]",
                                        "R DP[/demo/listener]/DR[00000107] <A|T", "T A|T"};
  auto sorted = now;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(WaitGraph(now), sorted);
  // Writer 1 keeps its last statistics under "Disposed". Writer 2's statistics came after the
  // close but are read from the registry. Writer 3 has none.
  EXPECT_EQ(ListCells(*m_page->m_entityList),
            (Rows{Row("Writer", "00000102", "A", "T", {"3", "96", "0", "0", "1", "100", "2", "200", "3", "300"},
                      "Disposed"),
                  Row("Writer", "00000202", "A", "T", {"3", "96", "0", "0", "1", "100", "2", "200", "3", "300"}),
                  Row("Writer", "00000302", "A", "T", ZERO)}));
}

}  // namespace

// Endpoints that come back, or that discovery confirms after their
// description made them, end as a page opened afterwards shows them: drawn,
// and their rows without "Disposed".
TEST_F(ParticipantPageTest, EndpointsThatComeBackEndAsAFreshPageShowsThem) {
  // Each case has a name and a sequence of calls run while the page of `peer` is open.
  struct Case {
    const char* name;
    std::function<void(uint32_t peer)> sequence;  // the page of `peer` is open
  };
  // Drains the page open at that moment, held in m_page.
  auto drain = [this] { guitest::DrainAll(*m_page); };
  const Case cases[] = {
      {"a writer disposed, drained, back",
       [&](uint32_t peer) {
         m_domain->AddWriter(Writer(peer, 1, "A"));
         drain();
         m_domain->DisposeWriter(Writer(peer, 1, "A"));
         drain();
         m_domain->AddWriter(Writer(peer, 1, "A"));
       }},
      {"a writer disposed and back before a drain",
       [&](uint32_t peer) {
         m_domain->AddWriter(Writer(peer, 1, "A"));
         drain();
         m_domain->DisposeWriter(Writer(peer, 1, "A"));
         m_domain->AddWriter(Writer(peer, 1, "A"));
       }},
      {"a writer described first, then discovered",
       [&](uint32_t peer) {
         m_domain->DescribeWriter(Writer(peer, 1, "A"), "meta", dds_DataWriterQos{});
         drain();
         m_domain->AddWriter(Writer(peer, 1, "A"));
       }},
      {"a peer's reader on the page's topic disposed, drained, back",
       [&](uint32_t peer) {
         // The peer is numbered peer+50 so that it differs from the page's participant; it reuses
         // Q's name.
         m_domain->AddParticipant(MakeGuid(peer + 50), Q_USER_DATA);
         m_domain->AddWriter(Writer(peer, 1, "A"));
         m_domain->AddReader(Reader(peer + 50, 1, "A"));
         drain();
         m_domain->DisposeReader(Reader(peer + 50, 1, "A"));
         drain();
         m_domain->AddReader(Reader(peer + 50, 1, "A"));
       }},
  };
  // Each case uses a new participant number from 11 upwards, so endpoints from earlier cases do
  // not mix in.
  uint32_t peer = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    m_domain->AddParticipant(MakeGuid(peer), P_USER_DATA);
    // The first page stays open while the sequence runs. The second Open builds a fresh page from
    // the registry as it now is.
    PageProbe* page = Open(MakeGuid(peer));
    c.sequence(peer);
    // The first page is drained before the fresh one is opened, so both reflect the same completed
    // sequence.
    drain();
    PageProbe* fresh = Open(MakeGuid(peer));
    drain();
    const auto graph = SortedGraph(*page->m_logicalView);
    EXPECT_EQ(graph, SortedGraph(*fresh->m_logicalView));
    EXPECT_EQ(ListCells(*page->m_entityList), ListCells(*fresh->m_entityList));
    // The writer must be drawn, so the pages cannot agree merely by both missing it.
    EXPECT_NE(std::find(graph.begin(), graph.end(), "L Domain Participant/DW[00000102] >A|T"), graph.end());
    page->Hide();
    fresh->Hide();
  }
}
