// The domain page's graph bookkeeping on a real window: labels, nesting,
// shared topic boxes and their counts, removal, and the handles of endpoint
// nodes that went with their participant's node.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

#include "DomainRecords.h"
#include "DomainStatusPanelUi.h"
#include "GenerateTopicKey.h"
#include "GraphicalView.h"
#include "GuidClientData.h"
#include "GuiTestSupport.h"
#include "GuidText.h"
#include "Monitor.h"

using namespace domaintest;

namespace {

// The key most tests put their endpoints under; tests using another topic or type build their own
// key.
const std::string KEY = GenerateTopicKey("RobotStatus", "robot::Status");

class DomainStatusPanelUiTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The page reads record fields under the Monitor's entity lock.
    Monitor::Initialize();
    m_frame = new wxFrame(nullptr, wxID_ANY, "domain", wxPoint(0, 0), wxSize(500, 400));
    m_page = new DomainStatusPanelUi(m_frame, wxID_ANY);
    m_frame->Show();
    guitest::Pump();
    // The view belongs to the page; the pointer stays valid until TearDown destroys the frame.
    m_view = m_page->GetGraphicalView();
  }
  void TearDown() override {
    m_frame->Destroy();
    guitest::Pump();
    Monitor::Finalize();
  }

  wxString Label(const Guid& guid) const { return m_view->GetNodeLabel(m_page->GetNode(guid)); }

  wxFrame* m_frame = nullptr;
  DomainStatusPanelUi* m_page = nullptr;
  GraphicalView* m_view = nullptr;
};

}  // namespace

TEST_F(DomainStatusPanelUiTest, LayoutHoldsOneGraphThatFillsThePage) {
  ASSERT_NE(m_view, nullptr);
  EXPECT_EQ(m_view->GetParent(), m_page);
  EXPECT_EQ(m_view->GetName(), "panel");
  EXPECT_TRUE(m_view->HasFlag(wxHSCROLL));
  EXPECT_TRUE(m_view->HasFlag(wxVSCROLL));
  EXPECT_TRUE(m_page->HasFlag(wxTAB_TRAVERSAL));
  EXPECT_EQ(m_page->GetName(), "panel");
  // After the Pump in SetUp the graph covers the page's whole client area.
  EXPECT_EQ(m_view->GetSize(), m_page->GetClientSize());
}

TEST_F(DomainStatusPanelUiTest, ParticipantLabels) {
  // "name" and "namespace" both present give DP[namespace/name]: an unknown leading field is
  // skipped and an empty name leaves a trailing slash, as in "/ns/deep/". Empty data, a missing
  // namespace, or the 0xFF byte in the name fall back to the prefix text.
  const struct {
    const char* userData;
    const char* label;  // null: the Guid prefix text
  } cases[] = {
      {"name=talker;namespace=/demo;", "DP[/demo/talker]"},
      {"x;name=;namespace=/ns/deep;", "DP[/ns/deep/]"},
      {"", nullptr},
      {"name=talker;", nullptr},
      {"name=t\xFF;namespace=/demo;", nullptr},
  };
  // Each case gets its own participant; reusing one Guid would keep the first label, since a
  // second add of a Guid changes nothing.
  uint32_t number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userData);
    const Guid guid = ParticipantGuid(number++);
    m_page->AddParticipant(MakeParticipant(guid, 0, c.userData));
    // Left(26) keeps the three prefix groups, 8 + 1 + 8 + 1 + 8 characters, as in the literal
    // checked after the loop.
    const wxString expected = c.label ? wxString(c.label) : "DP[" + GuidToStr(guid).Left(26) + "]";
    EXPECT_EQ(Label(guid), expected);
    EXPECT_EQ(m_view->GetNodeFlags(m_page->GetNode(guid)) & wxRIGHT, 0) << "left column";
  }
  // The third case has empty user data, so this pins the fallback exactly: the fixed prefix
  // groups, then 00000003 from the number.
  EXPECT_EQ(Label(ParticipantGuid(3)), "DP[010F00A2-00000005-00000003]");
}

TEST_F(DomainStatusPanelUiTest, EndpointsNestUnderTheirParticipantInOrder) {
  const Guid p = ParticipantGuid(1);
  auto participant = MakeParticipant(p, 0);
  m_page->AddParticipant(participant);
  auto writer = MakeWriter(EndpointGuid(p, 0x12C2), "RobotStatus", "robot::Status");
  auto reader = MakeReader(EndpointGuid(p, 0x0107), "RobotStatus", "robot::Status");
  // The flag tells the page the record is a writer (true) or a reader (false); the link kind
  // checked in the box test follows from it.
  m_page->AddEntity(writer, true);
  m_page->AddEntity(reader, false);

  // Endpoint labels show entityId as eight upper-case hex digits: 0x12C2 gives DW[000012C2].
  EXPECT_EQ(Label(writer->m_guid), "DW[000012C2]");
  EXPECT_EQ(Label(reader->m_guid), "DR[00000107]");
  EXPECT_EQ(m_view->GetNodeChildrenCount(m_page->GetNode(p)), 2);
  // The writer, added first, is drawn above the reader, and the participant's rect encloses its
  // endpoints.
  EXPECT_LT(m_view->GetNodeRect(m_page->GetNode(writer->m_guid)).y,
            m_view->GetNodeRect(m_page->GetNode(reader->m_guid)).y);
  EXPECT_TRUE(m_view->GetNodeRect(m_page->GetNode(p)).Contains(m_view->GetNodeRect(m_page->GetNode(reader->m_guid))));
  // Nodes keep Guids, never record pointers.
  for (const Guid& guid : {p, writer->m_guid, reader->m_guid}) {
    EXPECT_EQ(m_view->GetNodeItemData(m_page->GetNode(guid)), nullptr);
    const auto* data = dynamic_cast<const GuidClientData*>(m_view->GetNodeClientData(m_page->GetNode(guid)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_guid, guid);
  }
}

TEST_F(DomainStatusPanelUiTest, ASecondAddOfAGuidChangesNothing) {
  const Guid p = ParticipantGuid(1);
  m_page->AddParticipant(MakeParticipant(p, 0, "name=first;namespace=/a;"));
  // The second participant with the same Guid is ignored, so the first label stays.
  m_page->AddParticipant(MakeParticipant(p, 0, "name=second;namespace=/b;"));
  EXPECT_EQ(Label(p), "DP[/a/first]");
  const Guid w = EndpointGuid(p, 0x0102);
  m_page->AddEntity(MakeWriter(w, "RobotStatus", "robot::Status"), true);
  // A reader under the writer's Guid is ignored even with another topic, so no box for "Other"
  // appears and KEY counts one endpoint.
  m_page->AddEntity(MakeReader(w, "Other", "robot::Status"), false);
  EXPECT_EQ(Label(w), "DW[00000102]");
  EXPECT_EQ(m_view->GetNodeChildrenCount(m_page->GetNode(p)), 1);
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 1u);
  EXPECT_FALSE(m_page->GetTopicBox(GenerateTopicKey("Other", "robot::Status")).IsOk());
}

TEST_F(DomainStatusPanelUiTest, WriterAndReaderOfOneKeyShareOneBox) {
  const Guid p = ParticipantGuid(1);
  const Guid q = ParticipantGuid(2);
  m_page->AddParticipant(MakeParticipant(p, 0));
  m_page->AddParticipant(MakeParticipant(q, 0));
  const Guid w = EndpointGuid(p, 0x0102);
  const Guid r = EndpointGuid(q, 0x0107);
  const Guid other = EndpointGuid(q, 0x0207);
  m_page->AddEntity(MakeWriter(w, "RobotStatus", "robot::Status"), true);
  m_page->AddEntity(MakeReader(r, "RobotStatus", "robot::Status"), false);
  // Boxes are keyed by topic and type: the same topic with robot::StatusV2 gets a box of its own,
  // so KEY counts only w and r.
  m_page->AddEntity(MakeReader(other, "RobotStatus", "robot::StatusV2"), false);

  const GraphicalViewTopic box = m_page->GetTopicBox(KEY);
  ASSERT_TRUE(box.IsOk());
  EXPECT_EQ(m_view->GetTopicLabel(box), "RobotStatus\nrobot::Status");
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 2u);
  EXPECT_EQ(m_view->GetTopicLinkCount(box), 2);
  EXPECT_EQ(m_view->GetNodeLinkTopic(m_page->GetNode(w)), box);
  // Link kind 2 marks the writer's link and 1 the reader's, both to the same box.
  EXPECT_EQ(m_view->GetNodeLinkKind(m_page->GetNode(w)), 2) << "writer: out-link";
  EXPECT_EQ(m_view->GetNodeLinkTopic(m_page->GetNode(r)), box);
  EXPECT_EQ(m_view->GetNodeLinkKind(m_page->GetNode(r)), 1) << "reader: in-link";

  const std::string otherKey = GenerateTopicKey("RobotStatus", "robot::StatusV2");
  const GraphicalViewTopic otherBox = m_page->GetTopicBox(otherKey);
  ASSERT_TRUE(otherBox.IsOk());
  EXPECT_NE(otherBox, box) << "the same topic with another type has a box of its own";
  EXPECT_EQ(m_view->GetTopicLabel(otherBox), "RobotStatus\nrobot::StatusV2");
}

TEST_F(DomainStatusPanelUiTest, AnEndpointWithoutItsParticipantIsNeverShown) {
  const Guid p = ParticipantGuid(1);
  const Guid w = EndpointGuid(p, 0x0102);
  // An endpoint whose participant is not on the page is dropped, not held back: adding the
  // participant afterwards still shows no child and makes no box.
  m_page->AddEntity(MakeWriter(w, "RobotStatus", "robot::Status"), true);
  EXPECT_FALSE(m_page->HasEntry(w));
  m_page->AddParticipant(MakeParticipant(p, 0));
  EXPECT_FALSE(m_page->HasEntry(w));
  EXPECT_EQ(m_view->GetNodeChildrenCount(m_page->GetNode(p)), 0);
  EXPECT_FALSE(m_page->GetTopicBox(KEY).IsOk());
  m_page->RemoveEntity(w);  // nothing to remove
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 0u);
}

TEST_F(DomainStatusPanelUiTest, TheLastEndpointOfAKeyTakesItsBoxAndANewOneComesLast) {
  const Guid p = ParticipantGuid(1);
  m_page->AddParticipant(MakeParticipant(p, 0));
  const Guid w = EndpointGuid(p, 0x0102);
  const Guid r = EndpointGuid(p, 0x0107);
  const Guid x = EndpointGuid(p, 0x0202);
  m_page->AddEntity(MakeWriter(w, "RobotStatus", "robot::Status"), true);
  m_page->AddEntity(MakeReader(r, "RobotStatus", "robot::Status"), false);
  m_page->AddEntity(MakeWriter(x, "Other", "T"), true);
  const GraphicalViewTopic first = m_page->GetTopicBox(KEY);

  // Removing one of the two endpoints keeps the same box with a count of 1; removing the last one
  // takes the box away.
  m_page->RemoveEntity(w);
  EXPECT_FALSE(m_page->HasEntry(w));
  EXPECT_EQ(m_page->GetTopicBox(KEY), first);
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 1u);
  m_page->RemoveEntity(r);
  EXPECT_FALSE(m_page->GetTopicBox(KEY).IsOk());
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 0u);
  // The old handle then yields an empty label, taken here as the sign that the box left the graph.
  EXPECT_TRUE(m_view->GetTopicLabel(first).empty()) << "the box is gone from the graph";
  // Only x, under "Other", is left under the participant.
  EXPECT_EQ(m_view->GetNodeChildrenCount(m_page->GetNode(p)), 1);

  const Guid w2 = EndpointGuid(p, 0x0302);
  m_page->AddEntity(MakeWriter(w2, "RobotStatus", "robot::Status"), true);
  const GraphicalViewTopic again = m_page->GetTopicBox(KEY);
  ASSERT_TRUE(again.IsOk());
  // A new endpoint for KEY makes a new box, placed to the right of the older "Other" box.
  EXPECT_NE(again, first);
  EXPECT_GT(m_view->GetTopicRect(again).x, m_view->GetTopicRect(m_page->GetTopicBox(
                                                GenerateTopicKey("Other", "T"))).x);
}

TEST_F(DomainStatusPanelUiTest, ParticipantRemovalTakesItsNodesAndLeavesTheBoxesCounted) {
  const Guid p = ParticipantGuid(1);
  const Guid q = ParticipantGuid(2);
  m_page->AddParticipant(MakeParticipant(p, 0));
  m_page->AddParticipant(MakeParticipant(q, 0));
  const Guid w = EndpointGuid(p, 0x0102);
  const Guid r = EndpointGuid(p, 0x0107);
  const Guid qr = EndpointGuid(q, 0x0107);
  m_page->AddEntity(MakeWriter(w, "RobotStatus", "robot::Status"), true);
  m_page->AddEntity(MakeReader(r, "Solo", "T"), false);
  m_page->AddEntity(MakeReader(qr, "RobotStatus", "robot::Status"), false);
  // The handles are taken before the removal so the graph's view of them can be checked
  // afterwards.
  const GraphicalViewNode writerNode = m_page->GetNode(w);
  const GraphicalViewTopic solo = m_page->GetTopicBox(GenerateTopicKey("Solo", "T"));

  // The participant's node goes and takes its endpoint nodes, yet the endpoint entries stay and
  // still count: KEY counts w and qr (2) while its box has one link, from qr, and Solo keeps its
  // box with no links.
  m_page->RemoveParticipant(p);
  EXPECT_FALSE(m_page->HasEntry(p));
  EXPECT_TRUE(m_view->GetNodeLabel(writerNode).empty()) << "the endpoint nodes went with the participant";
  EXPECT_TRUE(m_page->HasEntry(w));
  EXPECT_FALSE(m_page->GetNode(w).IsOk()) << "its handle is cleared";
  EXPECT_FALSE(m_page->GetNode(r).IsOk());
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 2u);
  EXPECT_EQ(m_view->GetTopicLinkCount(m_page->GetTopicBox(KEY)), 1);
  EXPECT_TRUE(solo.IsOk());
  EXPECT_EQ(m_view->GetTopicLabel(solo), "Solo\nT") << "the box stays without links";
  EXPECT_EQ(m_view->GetTopicLinkCount(solo), 0);

  // r was Solo's only endpoint, so its own removal takes the box although r had no node.
  m_page->RemoveEntity(r);
  EXPECT_FALSE(m_page->HasEntry(r));
  EXPECT_TRUE(m_view->GetTopicLabel(solo).empty());
  m_page->RemoveEntity(w);
  // KEY falls from 2 to 1, leaving qr.
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 1u);
  EXPECT_EQ(Label(qr), "DR[00000107]") << "no other node is removed";
  EXPECT_EQ(Label(q), "DP[010F00A2-00000005-00000002]");
}

// A node made after a participant's removal may take the memory of one of
// the removed endpoint nodes; the later disposal of that endpoint must not
// remove the new node.
TEST_F(DomainStatusPanelUiTest, DisposalAfterParticipantRemovalLeavesANewNodeAlone) {
  const Guid a = ParticipantGuid(1);
  const Guid b = ParticipantGuid(2);
  m_page->AddParticipant(MakeParticipant(a, 0));
  std::vector<Guid> endpointsOfA;
  for (uint32_t i = 1; i <= 20; ++i) {
    // Each writer gets its own entity id: i = 1 gives 0x102, i = 20 gives 0x1402.
    endpointsOfA.push_back(EndpointGuid(a, i << 8 | 0x02));
    m_page->AddEntity(MakeWriter(endpointsOfA.back(), "RobotStatus", "robot::Status"), true);
  }
  m_page->RemoveParticipant(a);
  // The endpoints keep their entries but no handle: none of the gone nodes
  // can be handed to the graph again.
  for (const Guid& e : endpointsOfA) {
    EXPECT_TRUE(m_page->HasEntry(e));
    EXPECT_FALSE(m_page->GetNode(e).IsOk());
  }

  m_page->AddParticipant(MakeParticipant(b, 0));
  std::vector<Guid> endpointsOfB;
  for (uint32_t i = 1; i <= 20; ++i) {
    endpointsOfB.push_back(EndpointGuid(b, i << 8 | 0x07));
    m_page->AddEntity(MakeReader(endpointsOfB.back(), "RobotStatus", "robot::Status"), false);
  }
  // Each of A's entries is dropped; their handles were cleared, so none of these removals can
  // touch B's nodes.
  for (const Guid& e : endpointsOfA) m_page->RemoveEntity(e);
  for (const Guid& e : endpointsOfA) EXPECT_FALSE(m_page->HasEntry(e));

  // All 20 of B's readers remain, and KEY counts exactly those 20 now that A's writers are gone.
  EXPECT_EQ(m_view->GetNodeChildrenCount(m_page->GetNode(b)), 20);
  for (const Guid& e : endpointsOfB) {
    EXPECT_EQ(Label(e), wxString::Format("DR[%08X]", e.entityId));
    EXPECT_EQ(m_view->GetNodeLinkKind(m_page->GetNode(e)), 1);
  }
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 20u);
  EXPECT_TRUE(m_page->GetTopicBox(KEY).IsOk());
}

TEST_F(DomainStatusPanelUiTest, AnEndpointWithoutTopicNameGetsTheEmptyNameKey) {
  const Guid p = ParticipantGuid(1);
  m_page->AddParticipant(MakeParticipant(p, 0));
  const Guid w = EndpointGuid(p, 0x0102);
  // An empty topic name still gets a box; its label begins with the newline that follows the empty
  // name.
  m_page->AddEntity(MakeWriter(w, "", "robot::Status"), true);
  // The key is spelled out byte for byte here instead of being built with GenerateTopicKey.
  const GraphicalViewTopic box = m_page->GetTopicBox(std::string("\x08") + "robot::Status");
  ASSERT_TRUE(box.IsOk());
  EXPECT_EQ(m_view->GetTopicLabel(box), "\nrobot::Status");
}

TEST_F(DomainStatusPanelUiTest, UnknownGuidsAreIgnored) {
  const Guid p = ParticipantGuid(1);
  m_page->AddParticipant(MakeParticipant(p, 0));
  // Removing an endpoint never added, and a participant never added, leaves the existing node and
  // its label unchanged.
  m_page->RemoveEntity(EndpointGuid(p, 0x0102));
  m_page->RemoveParticipant(ParticipantGuid(9));
  EXPECT_EQ(Label(p), "DP[010F00A2-00000005-00000001]");
}

TEST_F(DomainStatusPanelUiTest, ScrollRightAfterFillingScrolls) {
  // Forty participants make the graph tall enough for a view start of 40; Scroll follows the fill
  // with no Pump between them.
  for (uint32_t i = 1; i <= 40; ++i) m_page->AddParticipant(MakeParticipant(ParticipantGuid(i), 0));
  m_view->Scroll(0, 40);
  EXPECT_EQ(m_view->GetViewStart().y, 40);
}
