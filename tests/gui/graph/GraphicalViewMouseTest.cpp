// Hover, press and selection through mouse events sent to the view, and
// the selection event as a handler bound on the parent window sees it.
#include "GraphViewFixture.h"
#include "GuiTestSupport.h"

namespace {

// One selection-change event as the frame's handler received it: both nodes, the id, and the
// object it came from.
struct Seen {
  GraphicalViewNode oldSelection;
  GraphicalViewNode selection;
  int id;
  wxObject* object;
};

}  // namespace

class GraphicalViewMouseTest : public GraphViewFixture {
protected:
  void SetUp() override {
    GraphViewFixture::SetUp();
    // The handler is bound on the frame, not the view, so an event reaches it only by propagating
    // up from the view. A handler on the view that does not skip therefore keeps the event out of
    // m_seen.
    m_frame->Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, [this](GraphicalViewEvent& event) {
      m_seen.push_back({event.GetOldSelection(), event.GetSelection(), event.GetId(), event.GetEventObject()});
      // What the view reports inside the handler is already the new state.
      EXPECT_EQ(m_view->GetSelection(), event.GetSelection());
    });
    m_topic = m_view->AddTopic("topic\ntype");
    m_a = m_view->AddNode("DP[a]", 0);
    // a1 is a child of a, so its box lies inside a's box; b is given the wxRIGHT flag instead.
    m_a1 = m_view->AddNode("DW[00000102]", 0, m_a);
    m_b = m_view->AddNode("DP[b]", wxRIGHT);
  }

  // Motion comes first, as with a real pointer, so the hovered node is the one under the point
  // when the button goes down and up.
  void Click(const wxPoint& at) {
    Mouse(wxEVT_MOTION, at);
    Mouse(wxEVT_LEFT_DOWN, at);
    Mouse(wxEVT_LEFT_UP, at);
  }

  // A point inside a parent's box but outside its children.
  wxPoint InsideParent(const GraphicalViewNode& node) const {
    const wxRect rect = m_view->GetNodeRect(node);
    // Node rectangles are in unscrolled coordinates, and CalcScrolledPosition turns them into the
    // window coordinates that mouse events carry. The 2-pixel inset lands just inside the box's
    // top-left corner.
    return m_view->CalcScrolledPosition(wxPoint(rect.x + 2, rect.y + 2));
  }

  // A window point that the tests expect no node or topic to cover; the hover test checks that it
  // hits nothing.
  wxPoint Empty() const { return wxPoint(2, 2); }

  // The id and the event object must be the view's, even though the event was caught on the frame.
  void ExpectSeen(size_t index, const GraphicalViewNode& oldSelection, const GraphicalViewNode& selection) {
    ASSERT_LT(index, m_seen.size());
    EXPECT_EQ(m_seen[index].oldSelection, oldSelection) << "event " << index;
    EXPECT_EQ(m_seen[index].selection, selection) << "event " << index;
    EXPECT_EQ(m_seen[index].id, m_view->GetId());
    EXPECT_EQ(m_seen[index].object, m_view);
  }

  std::vector<Seen> m_seen;
  GraphicalViewTopic m_topic;
  GraphicalViewNode m_a, m_a1, m_b;
};

// a1 lies inside a, so its centre hits both boxes, and the child wins.
TEST_F(GraphicalViewMouseTest, HoverIsTheDeepestNodeUnderThePointer) {
  Mouse(wxEVT_MOTION, CentreOf(m_a1));
  EXPECT_EQ(m_view->GetOveredNode(), m_a1);
  Mouse(wxEVT_MOTION, InsideParent(m_a));
  EXPECT_EQ(m_view->GetOveredNode(), m_a);
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  EXPECT_EQ(m_view->GetOveredNode(), m_b);

  // Topic boxes are never hit, nor is empty space.
  const wxRect topic = m_view->GetTopicRect(m_topic);
  Mouse(wxEVT_MOTION, m_view->CalcScrolledPosition(topic.GetPosition() + wxPoint(3, 3)));
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  Mouse(wxEVT_MOTION, Empty());
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());
  // Hovering alone never produces a selection event.
  EXPECT_TRUE(m_seen.empty());
}

// Boxes are half-open: for a width of 100, offset 99 still hits and offset 100 misses. The same
// holds for the height.
TEST_F(GraphicalViewMouseTest, RightAndBottomEdgesAreOutsideABox) {
  const wxRect rect = m_view->GetNodeRect(m_b);
  const wxPoint topLeft = m_view->CalcScrolledPosition(rect.GetTopLeft());
  Mouse(wxEVT_MOTION, topLeft);
  EXPECT_EQ(m_view->GetOveredNode(), m_b);
  Mouse(wxEVT_MOTION, topLeft + wxPoint(rect.width - 1, rect.height - 1));
  EXPECT_EQ(m_view->GetOveredNode(), m_b);
  Mouse(wxEVT_MOTION, topLeft + wxPoint(rect.width, 0));
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());
  Mouse(wxEVT_MOTION, topLeft + wxPoint(0, rect.height));
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());
}

TEST_F(GraphicalViewMouseTest, HitTestingTakesTheScrollPositionOff) {
  // A 120x60 view holding 40 top-level nodes has to scroll, so node 20 sits well below the visible
  // area.
  MakeView(wxSize(120, 60));
  m_view->AddTopic("topic\ntype");
  std::vector<GraphicalViewNode> nodes;
  for (int i = 0; i < 40; ++i) nodes.push_back(m_view->AddNode(wxString::Format("DP[%d]", i), 0));
  const wxRect rect = m_view->GetNodeRect(nodes[20]);
  // The test takes each vertical scroll unit as 8 pixels. For example, rect.y 400 gives 50 units,
  // and inWindow.y is then 403 - 400 = 3.
  const int units = rect.y / 8;
  ASSERT_GT(units, 10);
  m_view->Scroll(0, units);
  // Scrolling takes effect through events, so they are run before the view start is checked.
  guitest::Pump();
  ASSERT_EQ(m_view->GetViewStart().y, units);
  const wxPoint inWindow(rect.x + 3, rect.y + 3 - units * 8);
  ASSERT_LT(inWindow.y, 60);
  // This window point maps to node 20 only if the view adds the scroll offset back before hit
  // testing.
  Mouse(wxEVT_MOTION, inWindow);
  EXPECT_EQ(m_view->GetOveredNode(), nodes[20]);
}

// With nothing selected there is no deselection to report, so the single event goes from none to
// a1.
TEST_F(GraphicalViewMouseTest, ClickWithNothingSelectedSendsOneEvent) {
  Click(CentreOf(m_a1));
  ASSERT_EQ(m_seen.size(), 1u);
  ExpectSeen(0, GraphicalViewNode(), m_a1);
  EXPECT_EQ(m_view->GetSelection(), m_a1);
}

TEST_F(GraphicalViewMouseTest, ClickSequencesGiveTheEventsOfTheStateTable) {
  Click(CentreOf(m_a1));
  // Moving the selection is reported as a deselection followed by a selection, never as a single
  // (a1, b) event.
  Click(CentreOf(m_b));  // another node: (a1, none), (none, b)
  ASSERT_EQ(m_seen.size(), 3u);
  ExpectSeen(1, m_a1, GraphicalViewNode());
  ExpectSeen(2, GraphicalViewNode(), m_b);

  // Clicking the selected node again repeats both events rather than sending none.
  Click(CentreOf(m_b));  // the selected node itself: (b, none), (none, b)
  ASSERT_EQ(m_seen.size(), 5u);
  ExpectSeen(3, m_b, GraphicalViewNode());
  ExpectSeen(4, GraphicalViewNode(), m_b);

  Click(Empty());  // empty space clears with one event
  ASSERT_EQ(m_seen.size(), 6u);
  ExpectSeen(5, m_b, GraphicalViewNode());
  EXPECT_FALSE(m_view->GetSelection().IsOk());

  Click(Empty());  // nothing selected, nothing hit: no event
  EXPECT_EQ(m_seen.size(), 6u);
}

TEST_F(GraphicalViewMouseTest, PressOnOneNodeAndReleaseOnAnotherSelectsNothing) {
  Click(InsideParent(m_a));
  ASSERT_EQ(m_view->GetSelection(), m_a);
  m_seen.clear();
  Mouse(wxEVT_MOTION, CentreOf(m_a1));
  // The press is on a1 and the release is on b. A mismatched pair like this only clears the old
  // selection, a.
  Mouse(wxEVT_LEFT_DOWN, CentreOf(m_a1));
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  Mouse(wxEVT_LEFT_UP, CentreOf(m_b));
  ASSERT_EQ(m_seen.size(), 1u);
  ExpectSeen(0, m_a, GraphicalViewNode());
  EXPECT_FALSE(m_view->GetSelection().IsOk());
}

TEST_F(GraphicalViewMouseTest, ReleaseWithoutAPressDoesNothing) {
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  // With no earlier press, the release is ignored.
  Mouse(wxEVT_LEFT_UP, CentreOf(m_b));
  EXPECT_TRUE(m_seen.empty());
  EXPECT_FALSE(m_view->GetSelection().IsOk());
}

TEST_F(GraphicalViewMouseTest, LeavingClearsThePressAndKeepsTheHover) {
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  Mouse(wxEVT_LEFT_DOWN, CentreOf(m_b));
  // Leaving forgets the pressed node, while the hovered node stays until the next motion.
  Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
  EXPECT_EQ(m_view->GetOveredNode(), m_b);
  Mouse(wxEVT_LEFT_UP, CentreOf(m_b));  // the press is gone: no selection
  EXPECT_TRUE(m_seen.empty());
  EXPECT_FALSE(m_view->GetSelection().IsOk());
}

TEST_F(GraphicalViewMouseTest, SetSelectionSendsNoEventAndEmptyHandleKeepsIt) {
  m_view->SetSelection(m_a1);
  EXPECT_EQ(m_view->GetSelection(), m_a1);
  // An empty handle is ignored rather than clearing the selection.
  m_view->SetSelection(GraphicalViewNode());
  EXPECT_EQ(m_view->GetSelection(), m_a1);
  // Pumping makes sure no event was queued for later delivery either.
  guitest::Pump();
  EXPECT_TRUE(m_seen.empty());

  // A later click on the selected node reports it as the old selection.
  Click(CentreOf(m_a1));
  ASSERT_EQ(m_seen.size(), 2u);
  ExpectSeen(0, m_a1, GraphicalViewNode());
  ExpectSeen(1, GraphicalViewNode(), m_a1);
}

TEST_F(GraphicalViewMouseTest, RemovingAnAncestorClearsSelectionHoverAndPressWithoutEvents) {
  Click(CentreOf(m_a1));
  m_seen.clear();
  Mouse(wxEVT_MOTION, CentreOf(m_a1));
  // Removing a also removes its child a1, which held both the selection and the hover. Neither
  // change sends an event.
  m_view->RemoveNode(m_a);
  EXPECT_FALSE(m_view->GetSelection().IsOk());
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());
  guitest::Pump();
  EXPECT_TRUE(m_seen.empty());

  // A press on a node that goes before the release selects nothing.
  Mouse(wxEVT_MOTION, CentreOf(m_b));
  Mouse(wxEVT_LEFT_DOWN, CentreOf(m_b));
  m_view->RemoveNode(m_b);
  // The release comes after the pressed node is gone, so there is nothing to select.
  Mouse(wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_TRUE(m_seen.empty());
}

TEST_F(GraphicalViewMouseTest, AHandlerMayRemoveTheNodeItIsToldAbout) {
  int told = 0;
  // This handler is bound on the view and does not skip, so the frame's handler never sees these
  // events.
  m_view->Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, [this, &told](GraphicalViewEvent& event) {
    ++told;
    // Deselection events carry an empty selection and are left alone.
    if (event.GetSelection().IsOk()) m_view->RemoveNode(event.GetSelection());
  });
  // The click sends one event, (none, b), and the handler removes b while the view is still
  // dispatching that event.
  Click(CentreOf(m_b));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(m_seen.empty());  // handled on the view: not passed on to the frame
  EXPECT_FALSE(m_view->GetSelection().IsOk());
  // A removed handle is expected to read back an empty label.
  EXPECT_EQ(m_view->GetNodeLabel(m_b), "");
  const wxPoint at = CentreOf(m_a1);
  // Nothing is selected after b is gone, so clicking a1 sends one event, and a1 is removed in
  // turn.
  Click(at);  // the view goes on working
  EXPECT_EQ(told, 2);
  EXPECT_EQ(m_view->GetNodeLabel(m_a1), "");
  Mouse(wxEVT_MOTION, CentreOf(m_a));
  // The parent a remains and is still hit once its child is gone.
  EXPECT_EQ(m_view->GetOveredNode(), m_a);
}

// A clone must keep both nodes, the id and the command-event kind, because queued wx events are
// delivered as copies.
TEST(GraphicalViewEventTest, CloneKeepsBothNodes) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "clone");
  auto* view = new GraphicalView(frame);
  const GraphicalViewNode a = view->AddNode("a", 0);
  const GraphicalViewNode b = view->AddNode("b", 0);
  GraphicalViewEvent event(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, 7, a, b);
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* typed = dynamic_cast<GraphicalViewEvent*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetOldSelection(), a);
  EXPECT_EQ(typed->GetSelection(), b);
  EXPECT_EQ(typed->GetId(), 7);
  EXPECT_TRUE(typed->IsCommandEvent());
  // Destroy is deferred, so pumping lets the frame and its view go before the test ends.
  frame->Destroy();
  guitest::Pump();
}
