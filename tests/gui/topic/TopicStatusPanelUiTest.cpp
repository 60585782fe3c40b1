// The topic page's layout and bookkeeping: widgets and texts, the cells of
// an endpoint's row, the graph around the single topic box, and the list
// operations.
#include "GraphicalView.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "TopicStatusPanelUi.h"
#include "TopicTestRecords.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

using topictest::Kinds;
using topictest::MakeGuid;
using topictest::MakeReader;
using topictest::MakeWriter;

namespace {

class UiProbe : public TopicStatusPanelUi {
public:
  using TopicStatusPanelUi::TopicStatusPanelUi;
  using TopicStatusPanelUi::m_btnSubscribe;
  using TopicStatusPanelUi::m_btnUnsubscribe;
  using TopicStatusPanelUi::m_dpNames;
  using TopicStatusPanelUi::m_entityList;
  using TopicStatusPanelUi::m_graphicalView;
  using TopicStatusPanelUi::m_labelSequenceNumber;
  using TopicStatusPanelUi::m_labelWriterGuid;
  using TopicStatusPanelUi::m_nodes;
  using TopicStatusPanelUi::m_notebook;
  using TopicStatusPanelUi::m_textSample;
  using TopicStatusPanelUi::m_textSequenceNumber;
  using TopicStatusPanelUi::m_textWriterGuid;
  using TopicStatusPanelUi::m_topic;
};

// The links of a view, reached through a pointer to its protected member.
struct LinkAccess : GraphicalView {
  // Forms a pointer to the protected member through this derived struct, which may name it, then
  // applies it to an ordinary GraphicalView. The second of each m_linkList entry is collected, in
  // the list's own iteration order.
  static std::vector<const Link*> Links(const GraphicalView& view) {
    std::vector<const Link*> links;
    for (const auto& entry : view.*(&LinkAccess::m_linkList)) links.push_back(entry.second);
    return links;
  }
};

// The kind of the link of the node labelled `label`: 1 in, 2 out; 0 when
// it has none. -1 when more than one link has that label.
int LinkKindOf(const GraphicalView& view, const wxString& label) {
  // Starts at 0, and the first matching link sets the kind. A second match returns -1 even when
  // both links have the same kind, so a duplicated link is caught rather than hidden.
  int kind = 0;
  for (const auto* link : LinkAccess::Links(view)) {
    if (link->node->label != label) continue;
    if (kind != 0) return -1;
    kind = link->kind;
  }
  return kind;
}

// Each test builds its own frame and panel. The frame is the panel's parent, so destroying the
// frame in TearDown also takes the panel, and m_ui is never deleted on its own.
class TopicStatusPanelUiTest : public ::testing::Test {
protected:
  // Monitor is set up once for the whole suite and shut down after its last test, not around each
  // test.
  static void SetUpTestSuite() { Monitor::Initialize(); }
  static void TearDownTestSuite() { Monitor::Finalize(); }

  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "topic page", wxDefaultPosition, wxSize(800, 600));
    // The title string, newline included, becomes the topic box's label. The layout test checks
    // that it reaches the view unchanged.
    m_ui = new UiProbe(m_frame, wxID_ANY, "7/Chatter\ndemo::Msg");
    m_frame->Show();
  }
  void TearDown() override { m_frame->Destroy(); }

  // Every column of one row is read as UTF-8. Comparing whole vectors then checks all six cells,
  // in column order, with a single expectation.
  std::vector<std::string> Row(unsigned int row) const {
    std::vector<std::string> cells;
    for (unsigned int col = 0; col < m_ui->m_entityList->GetColumnCount(); ++col)
      cells.push_back(m_ui->m_entityList->GetTextValue(row, col).utf8_string());
    return cells;
  }
  int Rows() const { return m_ui->m_entityList->GetItemCount(); }
  // A Guid without a node yields a default GraphicalViewNode. Tests can therefore assert absence
  // through IsOk instead of looking up the map themselves.
  GraphicalViewNode Node(const Guid& guid) const {
    auto found = m_ui->m_nodes.find(guid);
    return found == m_ui->m_nodes.end() ? GraphicalViewNode() : found->second;
  }
  wxString Label(const Guid& guid) const { return m_ui->m_graphicalView->GetNodeLabel(Node(guid)); }

  wxFrame* m_frame = nullptr;
  UiProbe* m_ui = nullptr;
};

TEST_F(TopicStatusPanelUiTest, LayoutHasThePagesControlsAndColumns) {
  // Three notebook pages, with the graphical view on the first, selected page.
  ASSERT_EQ(m_ui->m_notebook->GetPageCount(), 3u);
  EXPECT_EQ(m_ui->m_notebook->GetPageText(0), "graphical view");
  EXPECT_EQ(m_ui->m_notebook->GetPageText(1), "subscribe");
  EXPECT_EQ(m_ui->m_notebook->GetPageText(2), "entities");
  EXPECT_EQ(m_ui->m_notebook->GetSelection(), 0);
  EXPECT_EQ(m_ui->m_graphicalView->GetParent(), m_ui->m_notebook->GetPage(0));

  // The buttons and the entity list carry the fixed ids 6000, 6001 and 6002. Unsubscribe starts
  // disabled while Subscribe starts enabled.
  EXPECT_EQ(m_ui->m_btnSubscribe->GetId(), 6000);
  EXPECT_EQ(m_ui->m_btnSubscribe->GetLabel(), "Subscribe");
  EXPECT_TRUE(m_ui->m_btnSubscribe->IsEnabled());
  EXPECT_EQ(m_ui->m_btnUnsubscribe->GetId(), 6001);
  EXPECT_EQ(m_ui->m_btnUnsubscribe->GetLabel(), "Unsubscribe");
  EXPECT_FALSE(m_ui->m_btnUnsubscribe->IsEnabled());
  EXPECT_EQ(m_ui->m_labelWriterGuid->GetLabel(), "Writer guid");
  EXPECT_EQ(m_ui->m_labelSequenceNumber->GetLabel(), "Sequence number");
  // All three text controls start empty and read-only. Of the two checked for it, only the sample
  // box is multi-line.
  for (wxTextCtrl* text : {m_ui->m_textWriterGuid, m_ui->m_textSequenceNumber, m_ui->m_textSample}) {
    EXPECT_TRUE(text->IsEmpty());
    EXPECT_FALSE(text->IsEditable());
  }
  EXPECT_TRUE(m_ui->m_textSample->IsMultiLine());
  EXPECT_FALSE(m_ui->m_textWriterGuid->IsMultiLine());

  EXPECT_EQ(m_ui->m_entityList->GetId(), 6002);
  const char* const titles[] = {"Kind", "GUID", "Reliability", "Durability", "Ownerships", "Meta String"};
  ASSERT_EQ(m_ui->m_entityList->GetColumnCount(), 6u);
  for (unsigned int i = 0; i < 6; ++i) {
    wxDataViewColumn* column = m_ui->m_entityList->GetColumn(i);
    EXPECT_EQ(column->GetTitle(), titles[i]);
    EXPECT_TRUE(column->IsResizeable());
    // Every column is resizable and uses an inert renderer, so no cell can be edited.
    EXPECT_EQ(column->GetRenderer()->GetMode(), wxDATAVIEW_CELL_INERT);
  }
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(m_ui->m_graphicalView->GetTopicLabel(m_ui->m_topic), "7/Chatter\ndemo::Msg");
  EXPECT_EQ(m_ui->GetName(), "panel");
}

// One row case. `name` becomes the test-name suffix. `kinds` feeds MakeWriter or MakeReader as
// reliability, durability and ownership, as the cases below line up. The last four fields are the
// cell texts expected for those kinds and for `meta`.
struct CellCase {
  const char* name;
  bool writer;
  Kinds kinds;
  std::string meta;
  const char* reliability;
  const char* durability;
  const char* ownership;
  const char* metaCell;
};

class TopicStatusPanelCellTest : public TopicStatusPanelUiTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(TopicStatusPanelCellTest, RowHasSixCellsFromTheDiscoveryKindsAndTheMetaString) {
  const CellCase& c = GetParam();
  // Writer and reader get different entity ids under the same participant prefix 3.
  const Guid guid = MakeGuid(3, c.writer ? 0x12C2 : 0x12C7);
  std::shared_ptr<EndpointInfo> endpoint;
  if (c.writer)
    endpoint = MakeWriter(guid, c.kinds, c.meta);
  else
    endpoint = MakeReader(guid, c.kinds, c.meta);
  m_ui->AddEntity(endpoint, c.writer);
  ASSERT_EQ(Rows(), 1);
  const std::vector<std::string> expected = {c.writer ? "Writer" : "Reader", GuidToStr(guid).utf8_string(),
                                             c.reliability, c.durability, c.ownership, c.metaCell};
  EXPECT_EQ(Row(0), expected);
  // GuidToStr gives a 35-character string for the Guid shown in the second cell.
  EXPECT_EQ(GuidToStr(guid).length(), 35u);
}

// Read together, the cases give the mapping. Reliability 2 shows "Reliable", while 0, 1, 7 and -1
// all show "Best effort". Durability 0 to 3 map to the four named levels, and 4 or -1 leave the
// cell empty. Ownership 0 shows "Shared", 1 shows "Exclusive", and 2 or -1 leave it empty. The
// meta string appears as given when it is valid UTF-8, non-ASCII included, and as an empty cell
// when it is not.
INSTANTIATE_TEST_SUITE_P(
    Cells, TopicStatusPanelCellTest,
    ::testing::Values(
        CellCase{"ReliableVolatileShared", true, {2, 0, 0}, "M", "Reliable", "Volatile", "Shared", "M"},
        CellCase{"ReaderTransientLocalExclusive", false, {2, 1, 1}, "M", "Reliable", "Transient local", "Exclusive", "M"},
        CellCase{"BestEffortTransient", true, {1, 2, 0}, "", "Best effort", "Transient", "Shared", ""},
        CellCase{"KindZeroPersistent", true, {0, 3, 0}, "", "Best effort", "Persistent", "Shared", ""},
        CellCase{"KindsOutsideTheTables", false, {7, 4, 2}, "type;0;ab", "Best effort", "", "", "type;0;ab"},
        CellCase{"NegativeKindsNonAsciiMeta", true, {-1, -1, -1}, "\xC3\xA9t\xC3\xA9", "Best effort", "", "", "\xC3\xA9t\xC3\xA9"},
        CellCase{"InvalidUtf8Meta", false, {2, 0, 1}, "bad \xFF\xFE utf-8", "Reliable", "Volatile", "Exclusive", ""}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST_F(TopicStatusPanelUiTest, EndpointNodesHangUnderTheirParticipantAndLinkToTheTopicBox) {
  const Guid writer = MakeGuid(5, 0x12C2);
  const Guid reader = MakeGuid(5, 0x12C7);
  auto w = MakeWriter(writer);
  auto r = MakeReader(reader);
  m_ui->AddEntity(w, true);
  m_ui->AddEntity(r, false);

  GraphicalView& view = *m_ui->m_graphicalView;
  const Guid participant = writer.ParticipantGuid();
  ASSERT_TRUE(Node(participant).IsOk());
  // A participant without a name is labelled with its Guid prefix. Endpoints are labelled DW or DR
  // plus the entity id in eight hex digits.
  EXPECT_EQ(Label(participant), "DP[" + GuidPrefixToStr(participant) + "]");
  EXPECT_EQ(Label(writer), "DW[000012C2]");
  EXPECT_EQ(Label(reader), "DR[000012C7]");
  // The writer's link is kind 2 (out) and the reader's kind 1 (in). The participant has no link of
  // its own and reaches the topic only through its two children.
  EXPECT_EQ(LinkKindOf(view, "DW[000012C2]"), 2);
  EXPECT_EQ(LinkKindOf(view, "DR[000012C7]"), 1);
  EXPECT_EQ(LinkKindOf(view, Label(participant)), 0);
  EXPECT_EQ(view.GetTopicLinkCount(m_ui->m_topic), 2);
  EXPECT_EQ(view.GetNodeChildrenCount(Node(participant)), 2);
  EXPECT_EQ(view.GetNodeFlags(Node(participant)), 0);

  // Nodes keep Guids, never record pointers.
  for (const Guid& guid : {participant, writer, reader}) {
    // Each node, participant included, carries its Guid in a GuidClientData as client data and has
    // no item data.
    EXPECT_EQ(view.GetNodeItemData(Node(guid)), nullptr);
    auto* data = dynamic_cast<GuidClientData*>(view.GetNodeClientData(Node(guid)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_guid, guid);
  }

  // An entity id in the same hex form whatever its size.
  const Guid reader2 = MakeGuid(5, 0xAB000107);
  m_ui->AddEntity(MakeReader(reader2), false);
  EXPECT_EQ(Label(reader2), "DR[AB000107]");
}

TEST_F(TopicStatusPanelUiTest, ParticipantNamesLabelExistingAndLaterNodes) {
  const Guid a = MakeGuid(1, 0x102);
  const Guid b = MakeGuid(2, 0x102);
  // The name is set before b's participant has a node. It is kept and used when the first endpoint
  // creates that node.
  m_ui->SetDpName(b.ParticipantGuid(), "/ns/app");
  m_ui->AddEntity(MakeWriter(a), true);
  m_ui->AddEntity(MakeWriter(b), true);
  EXPECT_EQ(Label(b.ParticipantGuid()), "DP[/ns/app]");
  EXPECT_EQ(Label(a.ParticipantGuid()), "DP[" + GuidPrefixToStr(a) + "]");

  // Naming a participant that already has a node relabels it at once, and a later name replaces
  // the earlier one.
  m_ui->SetDpName(a.ParticipantGuid(), "/demo/talker");
  EXPECT_EQ(Label(a.ParticipantGuid()), "DP[/demo/talker]");
  m_ui->SetDpName(a.ParticipantGuid(), "/demo/listener");
  EXPECT_EQ(Label(a.ParticipantGuid()), "DP[/demo/listener]");

  // A name for a participant without a node only waits for its first
  // endpoint.
  const Guid c = MakeGuid(3);
  // A name for an unknown participant creates no node and is only stored in m_dpNames.
  const size_t nodes = m_ui->m_nodes.size();
  m_ui->SetDpName(c, "/x/y");
  EXPECT_EQ(m_ui->m_nodes.size(), nodes);
  EXPECT_EQ(m_ui->m_dpNames.at(c), "/x/y");
}

TEST_F(TopicStatusPanelUiTest, ParticipantNodeLivesWhileItHasEndpoints) {
  const Guid w1 = MakeGuid(9, 0x102);
  const Guid w2 = MakeGuid(9, 0x202);
  const Guid p = w1.ParticipantGuid();
  auto first = MakeWriter(w1);
  auto second = MakeWriter(w2);
  m_ui->SetDpName(p, "/ns/app");
  m_ui->AddEntity(first, true);
  m_ui->AddEntity(second, true);
  // The handle is kept so that later checks can compare node identity, not just labels.
  const GraphicalViewNode participantNode = Node(p);

  m_ui->RemoveEntity(w1);
  EXPECT_FALSE(Node(w1).IsOk());
  // Removing one of two endpoints keeps the very same participant node, now with one child, one
  // row and one topic link.
  EXPECT_TRUE(Node(p) == participantNode);
  EXPECT_EQ(m_ui->m_graphicalView->GetNodeChildrenCount(participantNode), 1);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(m_ui->m_graphicalView->GetTopicLinkCount(m_ui->m_topic), 1);

  m_ui->RemoveEntity(w2);
  EXPECT_FALSE(Node(p).IsOk());
  EXPECT_TRUE(m_ui->m_nodes.empty());
  // The stale handle now yields an empty label. The topic box survives with its label intact.
  EXPECT_EQ(m_ui->m_graphicalView->GetNodeLabel(participantNode), "");  // gone from the view
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(m_ui->m_graphicalView->GetTopicLabel(m_ui->m_topic), "7/Chatter\ndemo::Msg");

  // Re-adding creates a new participant node, which differs from the old handle. It still gets
  // "/ns/app", so the name in m_dpNames outlived the node's removal.
  m_ui->AddEntity(first, true);
  ASSERT_TRUE(Node(p).IsOk());
  EXPECT_FALSE(Node(p) == participantNode);
  EXPECT_EQ(Label(p), "DP[/ns/app]");

  // Removing what is not there, or a participant's Guid, changes nothing.
  m_ui->RemoveEntity(MakeGuid(42, 0x102));
  m_ui->RemoveEntity(p);
  EXPECT_TRUE(Node(p).IsOk());
  EXPECT_TRUE(Node(w1).IsOk());
  EXPECT_EQ(Rows(), 1);
}

TEST_F(TopicStatusPanelUiTest, RowsAreAppendedReplacedInPlaceAndRemovedFirstMatchOnly) {
  auto a = MakeWriter(MakeGuid(1, 0x102));
  auto b = MakeReader(MakeGuid(2, 0x107));
  auto c = MakeWriter(MakeGuid(3, 0x102));
  m_ui->AddEntity(a, true);
  m_ui->AddEntity(b, false);
  m_ui->AddEntity(c, true);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(1)[5], "");

  // The description arrives: the same row, at the same place, shows it.
  b->SetMetaString("SamplePublisher::RobotStatus;1;00");
  dds_SubscriptionBuiltinTopicData sedp = b->GetSedp();
  sedp.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  b->SetSedp(sedp);
  m_ui->UpdateEntity(b, false);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(1)[0], "Reader");
  EXPECT_EQ(Row(1)[2], "Reliable");
  EXPECT_EQ(Row(1)[5], "SamplePublisher::RobotStatus;1;00");
  EXPECT_EQ(Row(0)[1], GuidToStr(a->m_guid).utf8_string());
  EXPECT_EQ(Row(2)[1], GuidToStr(c->m_guid).utf8_string());
  EXPECT_EQ(m_ui->GetEntityGuidByDataViewItem(m_ui->m_entityList->RowToItem(1)), b->m_guid);

  // A record the list does not show: nothing.
  m_ui->UpdateEntity(MakeWriter(a->m_guid), true);
  EXPECT_EQ(Rows(), 3);

  // A second add appends a second row and leaves the graph as it was; a
  // removal deletes the first of the two rows.
  const size_t nodes = m_ui->m_nodes.size();
  // The duplicate add appends a fourth row but adds no graph nodes.
  m_ui->AddEntity(a, true);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(m_ui->m_nodes.size(), nodes);
  // Only the first row with a's Guid goes. The order is now b, c, a, with a's second row last.
  m_ui->RemoveEntity(a->m_guid);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(0)[1], GuidToStr(b->m_guid).utf8_string());
  EXPECT_EQ(Row(2)[1], GuidToStr(a->m_guid).utf8_string());
}

TEST_F(TopicStatusPanelUiTest, RowGuidIsZeroForNoRow) {
  auto a = MakeWriter(MakeGuid(1, 0x102));
  m_ui->AddEntity(a, true);
  // A default item maps to the zero Guid. After the only row is removed, the list's selection maps
  // to it too.
  EXPECT_EQ(m_ui->GetEntityGuidByDataViewItem(wxDataViewItem()), Guid());
  EXPECT_EQ(m_ui->GetEntityGuidByDataViewItem(m_ui->m_entityList->RowToItem(0)), a->m_guid);
  m_ui->RemoveEntity(a->m_guid);
  EXPECT_EQ(m_ui->GetEntityGuidByDataViewItem(m_ui->m_entityList->GetSelection()), Guid());
}

}  // namespace
