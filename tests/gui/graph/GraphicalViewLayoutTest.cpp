// Layout of the graph: node boxes, columns, topic boxes, bus length and the
// scrolled extent, with expected text extents taken from the view's own DC.
#include <wx/dcclient.h>

#include <functional>
#include <random>

#include "GraphViewFixture.h"
#include "GuiTestSupport.h"

namespace {

// Rounds up to the next multiple of 8, the scroll unit checked below: 121 gives 128 and 128 stays
// 128. Extents in the expectations pass through it because the virtual size is a whole number of
// units.
int CeilTo8(int value) { return (value + 7) / 8 * 8; }

}  // namespace

using GraphicalViewLayoutTest = GraphViewFixture;

// A lone left node sits at (15, 15 + header) with 10 pixels of padding round its text. For a
// 150x17 label and a header of 27, the rect is (15, 42, 170, 37), the bus is 42 long and the
// virtual size is 272x80.
TEST_F(GraphicalViewLayoutTest, SingleLeftNodeGeometryBusLengthAndExtent) {
  MakeView(wxSize(40, 30));  // smaller than the graph, so the virtual size is the graph's
  const wxString label = "DP[/vaduzedi/monitor]";
  const GraphicalViewNode node = m_view->AddNode(label, 0);
  const wxSize text = Extent(label);
  const int h = Header();

  // The node's size is its text extent plus 10 on each side.
  EXPECT_EQ(m_view->GetNodeRect(node), wxRect(15, 15 + h, text.x + 20, text.y + 20));
  EXPECT_EQ(m_view->GetNodeTextPos(node), wxPoint(15 + 10, 15 + h + 10));
  // The bus length is the node's height (text.y + 20) plus 5.
  EXPECT_EQ(m_view->GetBusLength(), text.y + 25);

  // Both start at 0, so an out-parameter that is never written fails the two checks.
  int ppuX = 0, ppuY = 0;
  m_view->GetScrollPixelsPerUnit(&ppuX, &ppuY);
  EXPECT_EQ(ppuX, 8);
  EXPECT_EQ(ppuY, 8);
  // Width is 15 + node width + 80 and height is header + node height + 10, each rounded up to 8.
  // With the numbers above, 265 becomes 272 and 74 becomes 80.
  EXPECT_EQ(m_view->GetVirtualSize(),
            wxSize(CeilTo8(15 + text.x + 20 + 80), CeilTo8(h + text.y + 30)));
}

// Asking for the virtual size while a change is pending must return the size after the change, not
// the cached one.
TEST_F(GraphicalViewLayoutTest, VirtualSizeQueryLaysOutAPendingChange) {
  MakeView(wxSize(40, 30));
  m_view->AddNode("first", 0);
  const wxSize before = m_view->GetVirtualSize();
  const wxString longer = "a label that is a good deal wider than the first one";
  m_view->AddNode(longer, 0);
  // AddNode only marks the layout stale; nothing is measured yet.
  ASSERT_TRUE(m_view->IsLayoutStale());
  const wxSize text = Extent(longer);
  // The width follows the wider label, because the left column takes the widest of its labels.
  EXPECT_EQ(m_view->GetVirtualSize().x, CeilTo8(15 + text.x + 20 + 80));
  EXPECT_GT(m_view->GetVirtualSize().y, before.y);
  EXPECT_FALSE(m_view->IsLayoutStale());

  m_view->AddNode("third", 0);
  ASSERT_TRUE(m_view->IsLayoutStale());
  // The value is not the point here: the call itself must lay out the third node, as the next line
  // checks.
  EXPECT_GE(m_view->GetScrollRange(wxVERTICAL), 0);
  EXPECT_FALSE(m_view->IsLayoutStale());
}

TEST_F(GraphicalViewLayoutTest, TwoLineTopicBoxReachesBelowTheHeader) {
  const wxString left = "DP[left]";
  const wxString topicLabel = "SensorTopic\nvaduzedi::SensorType";
  const GraphicalViewNode node = m_view->AddNode(left, 0);
  const GraphicalViewTopic topic = m_view->AddTopic(topicLabel);
  const wxSize text = Extent(left);
  const wxSize multi = MultiLineExtent(topicLabel);
  const int h = Header();
  // The two-line label must be taller than one of its lines; otherwise the test below would pass
  // without a second line.
  ASSERT_GT(multi.y, Extent("SensorTopic").y);  // really two lines

  const int leftWidth = text.x + 20;
  // The topic box starts 40 pixels right of the left column, which is the default node-to-topic
  // distance, at y = 15. The box is its multi-line extent plus 5 on each side.
  EXPECT_EQ(m_view->GetTopicRect(topic), wxRect(15 + leftWidth + 40, 15, multi.x + 10, multi.y + 10));
  // A tall topic box reaches past the header row, and the nodes still start at 15 + header. They
  // are not pushed down.
  EXPECT_GT(m_view->GetTopicRect(topic).GetBottom(), 15 + h);
  EXPECT_EQ(m_view->GetNodeRect(node).y, 15 + h);
}

TEST_F(GraphicalViewLayoutTest, ChildrenStackInsideTheirParentAndAWideChildOverflows) {
  const wxString parentLabel = "DP";
  const wxString wide = "DW[0000ABCD] with a label much wider than its parent";
  const wxString other = "DR[00000107]";
  const GraphicalViewNode parent = m_view->AddNode(parentLabel, 0);
  const GraphicalViewNode a = m_view->AddNode(wide, wxLEFT, parent);
  const GraphicalViewNode b = m_view->AddNode(other, wxLEFT, parent);
  const wxSize p = Extent(parentLabel);
  const wxSize ta = Extent(wide);
  const wxSize tb = Extent(other);
  const int h = Header();

  // For a 17-pixel-high text and two 37-pixel children, the height is 17 + 30 + 37 + 37 + 5 = 126.
  // That is 10 above and below the text, a 5-pixel gap between children, and 10 under the last
  // child.
  const int parentWidth = p.x + 20;  // the children's widths do not count
  const int parentHeight = p.y + 30 + (ta.y + 20) + (tb.y + 20) + 5;
  const wxRect parentRect(15, 15 + h, parentWidth, parentHeight);
  EXPECT_EQ(m_view->GetNodeRect(parent), parentRect);
  // The parent's text is centred in its box and stays 10 pixels below the box top.
  EXPECT_EQ(m_view->GetNodeTextPos(parent), wxPoint(15 + (parentWidth - p.x) / 2, 15 + h + 10));

  // Children are inset by 10 on each side. The first child starts under the parent's text, at p.y
  // + 20 below the parent's top.
  const wxRect rectA(15 + 10, 15 + h + p.y + 20, parentWidth - 20, ta.y + 20);
  const wxRect rectB(15 + 10, rectA.y + rectA.height + 5, parentWidth - 20, tb.y + 20);
  EXPECT_EQ(m_view->GetNodeRect(a), rectA);
  EXPECT_EQ(m_view->GetNodeRect(b), rectB);

  const wxPoint textA = m_view->GetNodeTextPos(a);
  // Text is centred on the child's box even when it is wider than the box. The offset then goes
  // negative, and the text spills left of the parent, as the next two checks prove.
  EXPECT_EQ(textA, wxPoint(rectA.x + (rectA.width - ta.x) / 2, rectA.y + 10));
  EXPECT_LT(textA.x, parentRect.x);
  EXPECT_GT(textA.x + ta.x, parentRect.GetRight());
  // The only top-level node is the parent, so the bus is the parent's height plus 5.
  EXPECT_EQ(m_view->GetBusLength(), parentHeight + 5);
}

TEST_F(GraphicalViewLayoutTest, RightColumnStartsLowerBeyondTheTopicRow) {
  const wxString l1 = "DP[left one]", l2 = "DP[l2]";
  const wxString r1 = "DP[right]";
  const wxString t1 = "A\nTypeA", t2 = "Topic B\nvaduzedi::TypeB";
  const GraphicalViewNode left1 = m_view->AddNode(l1, 0);
  const GraphicalViewNode right1 = m_view->AddNode(r1, wxRIGHT);
  const GraphicalViewNode left2 = m_view->AddNode(l2, 0);
  const GraphicalViewTopic topic1 = m_view->AddTopic(t1);
  const GraphicalViewTopic topic2 = m_view->AddTopic(t2);
  const int h = Header();
  const wxSize e1 = Extent(l1), e2 = Extent(l2), er = Extent(r1);
  const wxSize m1 = MultiLineExtent(t1), m2 = MultiLineExtent(t2);

  // Both left nodes take the width of the wider label.
  const int leftWidth = std::max(e1.x, e2.x) + 20;
  // Each topic box takes its text width + 10, and 20 more before the next box. So each box adds
  // text width + 30 to the row.
  const int row = (m1.x + 30) + (m2.x + 30);
  // The right column starts 40 past the end of the topic row, mirroring the 40 on the left. With
  // leftWidth 100 and topic widths 40 and 120, the result is 15 + 100 + 80 + 220 = 415.
  const int rightX = 15 + leftWidth + 80 + row;

  EXPECT_EQ(m_view->GetNodeRect(left1), wxRect(15, 15 + h, leftWidth, e1.y + 20));
  EXPECT_EQ(m_view->GetNodeRect(left2), wxRect(15, 15 + h + e1.y + 20 + 5, leftWidth, e2.y + 20));
  // The right column starts 15 pixels lower than the left one.
  EXPECT_EQ(m_view->GetNodeRect(right1), wxRect(rightX, 15 + h + 15, er.x + 20, er.y + 20));
  EXPECT_EQ(m_view->GetTopicRect(topic1), wxRect(15 + leftWidth + 40, 15, m1.x + 10, m1.y + 10));
  EXPECT_EQ(m_view->GetTopicRect(topic2),
            wxRect(15 + leftWidth + 40 + m1.x + 30, 15, m2.x + 10, m2.y + 10));
  // Each column adds node height + 5 per node, and the longer column sets the bus. The right
  // column's 15-pixel drop is not part of this sum.
  EXPECT_EQ(m_view->GetBusLength(), std::max(e1.y + e2.y + 50, er.y + 25));
}

TEST_F(GraphicalViewLayoutTest, ChildSideBitsFollowTheParent) {
  const GraphicalViewNode right = m_view->AddNode("R", wxRIGHT);
  const GraphicalViewNode left = m_view->AddNode("L", 0);
  const GraphicalViewNode underRight = m_view->AddNode("a", 0, right);
  // The parent is a left node. The wxRIGHT bit passed for its child is dropped, and 0x100
  // survives.
  const GraphicalViewNode underLeft = m_view->AddNode("b", wxRIGHT | 0x100, left);
  // The child of a right node gets wxRIGHT even though 0 was passed.
  EXPECT_EQ(m_view->GetNodeFlags(underRight), wxRIGHT);
  EXPECT_EQ(m_view->GetNodeFlags(underLeft), 0x100);  // other bits are kept
  EXPECT_GT(m_view->GetNodeRect(underRight).x, m_view->GetNodeRect(underLeft).x);
  // Children of the left node sit 10 inside the left column.
  EXPECT_EQ(m_view->GetNodeRect(underLeft).x, 15 + 10);
}

TEST_F(GraphicalViewLayoutTest, DistanceChangeMovesTopicsAndEqualDistanceDoesNothing) {
  const GraphicalViewNode node = m_view->AddNode("node", 0);
  const GraphicalViewTopic topic = m_view->AddTopic("t\nT");
  const wxRect before = m_view->GetTopicRect(topic);
  ASSERT_FALSE(m_view->IsLayoutStale());

  // Setting the distance it already has, 40, must neither mark the layout stale nor refresh.
  const int refreshes = m_view->refreshes;
  m_view->SetDistanceNodeAndTopic(40);
  EXPECT_FALSE(m_view->IsLayoutStale());
  EXPECT_EQ(m_view->refreshes, refreshes);

  // Only the topics move, by the change in distance: 100 - 40 = 60. Left nodes stay at x = 15.
  m_view->SetDistanceNodeAndTopic(100);
  EXPECT_EQ(m_view->GetDistanceNodeAndTopic(), 100);
  EXPECT_TRUE(m_view->IsLayoutStale());
  EXPECT_EQ(m_view->GetTopicRect(topic).x, before.x + 60);
  EXPECT_EQ(m_view->GetNodeRect(node).x, 15);
}

TEST_F(GraphicalViewLayoutTest, RelabelMeasuresTheNewLabelAndSameTextStillRelayouts) {
  const GraphicalViewNode node = m_view->AddNode("DP[short]", 0);
  // The query lays the view out, so the staleness checked next comes only from SetNodeLabel.
  m_view->GetNodeRect(node);
  const int refreshes = m_view->refreshes;
  // The same text still counts as a change: the view relays out and refreshes.
  m_view->SetNodeLabel(node, "DP[short]");
  EXPECT_TRUE(m_view->IsLayoutStale());
  EXPECT_GT(m_view->refreshes, refreshes);

  const wxString longer = "DP[/robot/arm/camera]";
  m_view->SetNodeLabel(node, longer);
  EXPECT_EQ(m_view->GetNodeLabel(node), longer);
  // The box width comes from the new label's extent, not the old one.
  EXPECT_EQ(m_view->GetNodeRect(node).width, Extent(longer).x + 20);
}

TEST_F(GraphicalViewLayoutTest, AddNodeUnderARemovedParentNeitherRelayoutsNorRepaints) {
  const GraphicalViewNode parent = m_view->AddNode("P", 0);
  m_view->RemoveNode(parent);
  // The query lays the view out, so the flag and the counter below reflect only the AddNode call.
  m_view->GetBusLength();  // lay out now
  const int refreshes = m_view->refreshes;
  // The parent's handle is dead, so AddNode returns an empty handle and leaves layout and painting
  // alone.
  const GraphicalViewNode child = m_view->AddNode("c", 0, parent);
  EXPECT_FALSE(child.IsOk());
  EXPECT_FALSE(m_view->IsLayoutStale());
  EXPECT_EQ(m_view->refreshes, refreshes);
}

// A font change measures every label again; so does a DPI change. A size
// change does not lay the view out. The font is swapped behind the view's
// back to see whether the labels are measured again.
TEST_F(GraphicalViewLayoutTest, DpiChangeMeasuresAgainAndSizeChangeDoesNot) {
  const wxString label = "DW[00000102]";
  const GraphicalViewNode node = m_view->AddNode(label, 0);
  const wxRect before = m_view->GetNodeRect(node);

  wxFont big = m_view->GetFont();
  big.SetPointSize(big.GetPointSize() * 3);
  // Calling the base wxWindow::SetFont skips the view's own override. The cached label extents
  // stay as they were.
  m_view->wxWindow::SetFont(big);  // not through the view: nothing is invalidated
  const wxSize bigText = Extent(label);
  // With the bigger font the label would need a wider box, so an unchanged rect proves nothing was
  // measured again.
  ASSERT_GT(bigText.x, before.width - 20);

  // A size event on its own must not mark the layout stale or touch node geometry.
  wxSizeEvent size(wxSize(300, 200), m_view->GetId());
  size.SetEventObject(m_view);
  m_view->ProcessWindowEvent(size);
  EXPECT_FALSE(m_view->IsLayoutStale());
  EXPECT_EQ(m_view->GetNodeRect(node), before);

  // A DPI change marks the layout stale. The next query then measures with the font that is now
  // set.
  wxDPIChangedEvent dpi(wxSize(96, 96), wxSize(192, 192));
  dpi.SetEventObject(m_view);
  m_view->ProcessWindowEvent(dpi);
  EXPECT_TRUE(m_view->IsLayoutStale());
  EXPECT_EQ(m_view->GetNodeRect(node).GetSize(), wxSize(bigText.x + 20, bigText.y + 20));
}

TEST_F(GraphicalViewLayoutTest, SetFontMeasuresEveryLabelAgain) {
  const wxString label = "DR[00000204]";
  const wxString topicLabel = "T\nType";
  const GraphicalViewNode node = m_view->AddNode(label, 0);
  const GraphicalViewTopic topic = m_view->AddTopic(topicLabel);
  // The view is laid out before the font change, so the new geometry can only come from SetFont.
  m_view->GetBusLength();
  wxFont big = m_view->GetFont();
  big.SetPointSize(big.GetPointSize() * 2);
  m_view->SetFont(big);
  const wxSize text = Extent(label);
  const wxSize multi = MultiLineExtent(topicLabel);
  const int h = Header();
  // The rect's position and size both follow the doubled font, header included.
  EXPECT_EQ(m_view->GetNodeRect(node), wxRect(15, 15 + h, text.x + 20, text.y + 20));
  EXPECT_EQ(m_view->GetTopicRect(topic).GetSize(), wxSize(multi.x + 10, multi.y + 10));
}

// The view lays itself out once, lazily; it must come to exactly the
// geometry of a layout made after every single change.
TEST_F(GraphicalViewLayoutTest, LazyLayoutEqualsImmediateLayoutAfterAMixedBatch) {
  ProbeView* lazy = m_view;
  // This second view lays out after every step. The default view waits and lays out only when
  // asked at the end.
  auto* eager = new ProbeView(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));

  struct Pair {
    GraphicalViewNode lazy, eager;
  };
  struct TopicPair {
    GraphicalViewTopic lazy, eager;
  };
  std::vector<Pair> nodes;
  std::vector<TopicPair> topics;
  std::mt19937 random(7);
  // Callers use it only on non-empty vectors: the first branch runs whenever nodes is empty.
  auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

  for (int step = 0; step < 400; ++step) {
    // A roll of 0–2 adds a top-level node, 3–4 a child, 5 a topic, 6 removes a node, 7 removes a
    // topic, 8 renames and 9 links. A roll of 7 or 9 with no topics does nothing.
    const int what = std::uniform_int_distribution<int>(0, 9)(random);
    // The run of x's gives labels of 13 different widths.
    const wxString label = wxString::Format("DW[%08X]%s", step, wxString('x', step % 13));
    if (what <= 2 || nodes.empty()) {
      // Every third step puts the new node in the right column.
      const int flags = (step % 3 == 0) ? wxRIGHT : 0;
      nodes.push_back({lazy->AddNode(label, flags), eager->AddNode(label, flags)});
    } else if (what <= 4) {
      const Pair parent = nodes[pick(nodes.size())];
      nodes.push_back({lazy->AddNode(label, wxLEFT, parent.lazy), eager->AddNode(label, wxLEFT, parent.eager)});
    } else if (what == 5) {
      const wxString topicLabel = wxString::Format("topic %d\ntype %s", step, wxString('y', step % 7));
      topics.push_back({lazy->AddTopic(topicLabel), eager->AddTopic(topicLabel)});
    } else if (what == 6) {
      const size_t i = pick(nodes.size());
      lazy->RemoveNode(nodes[i].lazy);
      eager->RemoveNode(nodes[i].eager);
      nodes.erase(nodes.begin() + i);  // handles of its subtree stay, and are simply not found
    } else if (what == 7 && !topics.empty()) {
      const size_t i = pick(topics.size());
      lazy->RemoveTopic(topics[i].lazy);
      eager->RemoveTopic(topics[i].eager);
      topics.erase(topics.begin() + i);
    } else if (what == 8) {
      const Pair node = nodes[pick(nodes.size())];
      lazy->SetNodeLabel(node.lazy, label + " renamed");
      eager->SetNodeLabel(node.eager, label + " renamed");
    } else if (!topics.empty()) {
      const Pair node = nodes[pick(nodes.size())];
      const TopicPair topic = topics[pick(topics.size())];
      // Both views must accept or refuse the same link, since a node takes only one link.
      EXPECT_EQ(lazy->AddTopicOut(node.lazy, topic.lazy).IsOk(), eager->AddTopicOut(node.eager, topic.eager).IsOk());
    }
    // After each step the eager view is fully laid out and no longer stale.
    eager->CalculateTransform();
    ASSERT_FALSE(eager->IsLayoutStale());
    // The lazy view measures what is new now and then, as a page's drain
    // does, with removals and renames in between.
    if (step % 5 == 4) lazy->MeasureNewLabels();
  }
  // The lazy view still has pending work, so the comparisons below exercise its deferred layout.
  ASSERT_TRUE(lazy->IsLayoutStale());

  EXPECT_EQ(lazy->GetBusLength(), eager->GetBusLength());
  EXPECT_EQ(lazy->GetVirtualSize(), eager->GetVirtualSize());
  int compared = 0;
  for (const Pair& node : nodes) {
    EXPECT_EQ(lazy->GetNodeLabel(node.lazy), eager->GetNodeLabel(node.eager));
    EXPECT_EQ(lazy->GetNodeRect(node.lazy), eager->GetNodeRect(node.eager));
    EXPECT_EQ(lazy->GetNodeTextPos(node.lazy), eager->GetNodeTextPos(node.eager));
    // Only live nodes count here. A handle from a removed subtree gives an empty rect of width 0.
    if (lazy->GetNodeRect(node.lazy).width > 0) ++compared;
  }
  for (const TopicPair& topic : topics) {
    EXPECT_EQ(lazy->GetTopicRect(topic.lazy), eager->GetTopicRect(topic.eager));
  }
  // At least 20 live nodes and some topic must be compared, so the test cannot pass on an empty
  // graph.
  EXPECT_GT(compared, 20);
  EXPECT_FALSE(topics.empty());
  eager->Destroy();
}

// A page that is not shown yet (a notebook page not selected) still gets a
// layout when something asks for geometry.
TEST_F(GraphicalViewLayoutTest, HiddenViewIsLaidOutOnAGeometryQuery) {
  // This frame is never shown.
  auto* hiddenFrame = new wxFrame(nullptr, wxID_ANY, "hidden");
  auto* view = new ProbeView(hiddenFrame, wxID_ANY, wxDefaultPosition, wxSize(50, 40));
  const wxString label = "DP[not shown yet]";
  const GraphicalViewNode node = view->AddNode(label, 0);
  wxSize text;
  {
    // The expected extent comes from a client DC on the hidden view itself.
    wxClientDC dc(view);
    text = dc.GetTextExtent(label);
  }
  ASSERT_GT(text.x, 0);
  EXPECT_EQ(view->GetNodeRect(node).GetSize(), wxSize(text.x + 20, text.y + 20));
  EXPECT_FALSE(view->IsLayoutStale());
  hiddenFrame->Destroy();
  // wxWidgets defers destroying a top-level window, and pumping events gives that a chance to run.
  guitest::Pump();
}

// Right after a change the layout is still pending; the scrolling API must
// not see that: scrolling uses the new extent at once.
TEST_F(GraphicalViewLayoutTest, ScrollRightAfterAddingNodesScrolls) {
  MakeView(wxSize(120, 60));
  for (int i = 0; i < 40; ++i) m_view->AddNode(wxString::Format("DP[%d]", i), 0);
  ASSERT_TRUE(m_view->IsLayoutStale());
  // The view is still stale here. The scroll must use the range of all 40 nodes, or it would be
  // clamped.
  m_view->Scroll(0, 40);
  EXPECT_EQ(m_view->GetViewStart(), wxPoint(0, 40));
  EXPECT_EQ(m_view->GetScrollPos(wxVERTICAL), 40);
  // View start 40 times 8 pixels per unit gives a logical origin of 320.
  EXPECT_EQ(m_view->CalcUnscrolledPosition(wxPoint(0, 0)), wxPoint(0, 320));
  EXPECT_EQ(m_view->CalcScrolledPosition(wxPoint(0, 320)), wxPoint(0, 0));

  for (int i = 0; i < 40; ++i) m_view->AddNode(wxString::Format("DP[more %d]", i), 0);
  ASSERT_TRUE(m_view->IsLayoutStale());
  // The point overload must also see the extent of all 80 nodes.
  m_view->Scroll(wxPoint(0, 80));
  EXPECT_EQ(m_view->GetViewStart(), wxPoint(0, 80));
}

// Every scrolling or geometry entry point lays out a pending change first.
TEST_F(GraphicalViewLayoutTest, ScrollingAndGeometryQueriesLayOutAPendingChange) {
  struct Case {
    const char* name;
    std::function<void(ProbeView&)> call;
  };
  // Each entry reaches the view through one scrolling or geometry call of wxScrolled.
  const Case cases[] = {
      {"Scroll", [](ProbeView& v) { v.Scroll(0, 1); }},
      {"Scroll(point)", [](ProbeView& v) { v.Scroll(wxPoint(0, 1)); }},
      {"GetViewStart", [](ProbeView& v) { v.GetViewStart(); }},
      {"GetScrollPos", [](ProbeView& v) { v.GetScrollPos(wxVERTICAL); }},
      {"GetScrollThumb", [](ProbeView& v) { v.GetScrollThumb(wxVERTICAL); }},
      {"GetScrollRange", [](ProbeView& v) { v.GetScrollRange(wxHORIZONTAL); }},
      {"GetScrollPixelsPerUnit",
       [](ProbeView& v) {
         int x = 0, y = 0;
         v.GetScrollPixelsPerUnit(&x, &y);
         // This entry also checks that the scroll unit is still 8x8.
         EXPECT_EQ(wxPoint(x, y), wxPoint(8, 8));
       }},
      {"CalcScrolledPosition", [](ProbeView& v) { v.CalcScrolledPosition(wxPoint(1, 1)); }},
      {"CalcUnscrolledPosition", [](ProbeView& v) { v.CalcUnscrolledPosition(wxPoint(1, 1)); }},
      {"CalcScrolledPosition(int)",
       [](ProbeView& v) {
         int x = 0, y = 0;
         v.CalcScrolledPosition(1, 1, &x, &y);
       }},
      {"CalcUnscrolledPosition(int)",
       [](ProbeView& v) {
         int x = 0, y = 0;
         v.CalcUnscrolledPosition(1, 1, &x, &y);
       }},
      {"GetVirtualSize", [](ProbeView& v) { v.GetVirtualSize(); }},
      {"GetBestVirtualSize", [](ProbeView& v) { v.GetBestVirtualSize(); }},
      {"PrepareDC",
       [](ProbeView& v) {
         wxClientDC dc(&v);
         v.PrepareDC(dc);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh view, so its pending layout can only be cleared by that case's call.
    MakeView(wxSize(120, 60));
    for (int i = 0; i < 10; ++i) m_view->AddNode(wxString::Format("DP[%d]", i), 0);
    ASSERT_TRUE(m_view->IsLayoutStale());
    c.call(*m_view);
    EXPECT_FALSE(m_view->IsLayoutStale());
  }
}
