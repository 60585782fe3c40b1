// Drawing into a memory DC: link lines and arrowheads, node and topic
// fills, and drawing limited to an area giving the same pixels there.
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <random>

#include "GraphViewFixture.h"
#include "GuiTestSupport.h"

namespace {

const wxColour kOut(233, 32, 32);
const wxColour kIn(32, 32, 233);
const wxColour kInout(32, 233, 32);

}  // namespace

// Colours in failure messages as "rgb(r, g, b)".
void PrintTo(const wxColour& colour, std::ostream* os) {
  *os << colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_str();
}

class GraphicalViewDrawTest : public GraphViewFixture {
protected:
  // Draws the whole graph (or only an area) on white.
  wxImage Draw(const wxSize& size, const wxRect* area = nullptr) {
    wxBitmap bitmap(size);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      if (area) {
        dc.SetClippingRegion(*area);
        m_view->DrawArea(dc, *area);
      } else {
        m_view->OnDraw(dc);
      }
    }
    return bitmap.ConvertToImage();
  }

  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
};

TEST_F(GraphicalViewDrawTest, OutLinkOfALeftNodeEndsInAnArrowheadAtTheBus) {
  m_view->AddNode("DP[above]", 0);  // keeps the link below the topic box
  m_view->AddNode("DP[above too]", 0);
  const GraphicalViewNode writer = m_view->AddNode("DW[00000102]", 0);
  const GraphicalViewTopic topic = m_view->AddTopic("topic\ntype");
  ASSERT_TRUE(m_view->AddTopicOut(writer, topic).IsOk());
  const wxRect node = m_view->GetNodeRect(writer);
  const wxRect box = m_view->GetTopicRect(topic);
  const int y = node.y + node.height / 2;
  const int cx = box.x + box.width / 2;
  const int x1 = node.x + node.width + 1;
  const int x2 = cx - 8;
  ASSERT_GT(y, box.GetBottom() + 10);  // the link runs below the topic box

  const wxImage image = Draw(wxSize(cx + 40, y + 40));
  EXPECT_EQ(At(image, (x1 + x2) / 2, y), kOut);      // the line
  EXPECT_EQ(At(image, (x1 + x2) / 2, y - 4), *wxWHITE);  // 5 pixels wide only
  EXPECT_EQ(At(image, cx - 10 + 1, y - 4), kOut);   // the arrowhead, base at cx - 10
  EXPECT_EQ(At(image, cx - 10 + 1, y + 3), kOut);
  EXPECT_EQ(At(image, cx - 13, y - 4), *wxWHITE);   // left of the base
  EXPECT_EQ(At(image, x1 + 1, y - 4), *wxWHITE);    // no arrowhead at the node
  EXPECT_EQ(At(image, cx, y), *wxBLACK);            // the bus line, under the arrowhead's tip
  EXPECT_EQ(At(image, cx + 3, y), *wxBLACK);
}

TEST_F(GraphicalViewDrawTest, InLinkAndInoutLinkDrawTheirArrowheads) {
  m_view->AddNode("DP[above]", 0);  // keeps the links below the topic box
  m_view->AddNode("DP[above too]", wxRIGHT);
  const GraphicalViewNode reader = m_view->AddNode("DR[00000107]", 0);
  const GraphicalViewNode both = m_view->AddNode("DP[right]", wxRIGHT);
  const GraphicalViewTopic topic = m_view->AddTopic("topic\ntype");
  ASSERT_TRUE(m_view->AddTopicIn(reader, topic).IsOk());
  ASSERT_TRUE(m_view->AddTopicInout(both, topic).IsOk());
  const wxRect left = m_view->GetNodeRect(reader);
  const wxRect right = m_view->GetNodeRect(both);
  const wxRect box = m_view->GetTopicRect(topic);
  const int cx = box.x + box.width / 2;
  const wxImage image = Draw(wxSize(right.GetRight() + 20, right.GetBottom() + 20));

  // Kind 1: blue, the arrowhead's tip 3 pixels inside the node's right edge.
  const int yl = left.y + left.height / 2;
  const int x1 = left.x + left.width + 1;
  EXPECT_EQ(At(image, (x1 + cx - 8) / 2, yl), kIn);
  EXPECT_EQ(At(image, x1 + 2 - 1, yl - 4), kIn);   // base at x1 + 2
  EXPECT_EQ(At(image, x1 + 5, yl - 4), *wxWHITE);
  EXPECT_EQ(At(image, cx - 9, yl - 4), *wxWHITE);  // no arrowhead at the bus

  // Kind 3 on the right column: green, one arrowhead at each end.
  const int yr = right.y + right.height / 2;
  const int rx1 = right.x - 2;
  EXPECT_EQ(At(image, (rx1 + cx + 8) / 2, yr), kInout);
  EXPECT_EQ(At(image, rx1 - 2 + 1, yr - 4), kInout);  // base at the node's x - 4
  EXPECT_EQ(At(image, cx + 10 - 2, yr - 4), kInout);  // base at cx + 10
  EXPECT_EQ(At(image, cx + 13, yr - 4), *wxWHITE);
}

TEST_F(GraphicalViewDrawTest, NodeAndTopicFillsFollowSelectionAndHover) {
  const GraphicalViewNode plain = m_view->AddNode("plain", 0);
  const GraphicalViewNode selected = m_view->AddNode("selected", 0);
  const GraphicalViewNode hovered = m_view->AddNode("hovered", 0);
  const GraphicalViewTopic topic = m_view->AddTopic("t\nT");
  m_view->SetSelection(selected);
  Mouse(wxEVT_MOTION, CentreOf(hovered));
  ASSERT_EQ(m_view->GetOveredNode(), hovered);
  const wxRect box = m_view->GetTopicRect(topic);
  const wxImage image = Draw(wxSize(box.GetRight() + 40, m_view->GetNodeRect(hovered).GetBottom() + 20));

  auto fill = [&](const wxRect& rect) { return At(image, rect.x + 3, rect.y + 3); };
  EXPECT_EQ(fill(m_view->GetNodeRect(plain)), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  EXPECT_EQ(fill(m_view->GetNodeRect(selected)), wxColour(78, 112, 234));
  EXPECT_EQ(fill(m_view->GetNodeRect(hovered)), wxColour(158, 176, 240));
  EXPECT_EQ(fill(box), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));

  // Selection wins over hover.
  m_view->SetSelection(hovered);
  const wxImage again = Draw(image.GetSize());
  EXPECT_EQ(At(again, m_view->GetNodeRect(hovered).x + 3, m_view->GetNodeRect(hovered).y + 3),
            wxColour(78, 112, 234));
  EXPECT_EQ(At(again, m_view->GetNodeRect(selected).x + 3, m_view->GetNodeRect(selected).y + 3),
            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// A paint draws only what meets its area; inside the area the pixels must
// be those of the whole picture.
TEST_F(GraphicalViewDrawTest, DrawingAnAreaGivesThePixelsOfTheWholePicture) {
  std::vector<GraphicalViewTopic> topics;
  for (int t = 0; t < 4; ++t) topics.push_back(m_view->AddTopic(wxString::Format("topic %d\ntype %d", t, t)));
  for (int p = 0; p < 6; ++p) {
    const GraphicalViewNode participant = m_view->AddNode(wxString::Format("DP[%d]", p), p % 2 ? wxRIGHT : 0);
    for (int e = 0; e < 3; ++e) {
      const wxString label = e == 1 ? wxString::Format("DW[%08X] a label wider than its parent", e)
                                    : wxString::Format("DR[%08X]", e);
      const GraphicalViewNode endpoint = m_view->AddNode(label, 0, participant);
      const GraphicalViewTopic& topic = topics[(p + e) % topics.size()];
      if (e == 0) m_view->AddTopicIn(endpoint, topic);
      if (e == 1) m_view->AddTopicOut(endpoint, topic);
      if (e == 2) m_view->AddTopicInout(endpoint, topic);
    }
  }
  m_view->SetSelection(m_view->AddNode("selected", 0));
  const wxSize size = m_view->GetVirtualSize();
  const wxImage whole = Draw(size);

  std::mt19937 random(11);
  for (int round = 0; round < 25; ++round) {
    const int x = std::uniform_int_distribution<int>(0, size.x - 10)(random);
    const int y = std::uniform_int_distribution<int>(0, size.y - 10)(random);
    const int w = std::uniform_int_distribution<int>(1, std::min(200, size.x - x))(random);
    const int h = std::uniform_int_distribution<int>(1, std::min(120, size.y - y))(random);
    const wxRect area(x, y, w, h);
    const wxImage part = Draw(size, &area);
    int differing = 0;
    for (int py = area.y; py < area.y + area.height; ++py) {
      for (int px = area.x; px < area.x + area.width; ++px) {
        if (At(part, px, py) != At(whole, px, py)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "area " << x << "," << y << " " << w << "x" << h;
  }
}

TEST_F(GraphicalViewDrawTest, SystemColourChangeTakesTheBrushesAgain) {
  const GraphicalViewNode node = m_view->AddNode("n", 0);
  wxSysColourChangedEvent event;
  event.SetEventObject(m_view);
  m_view->ProcessWindowEvent(event);
  const wxRect rect = m_view->GetNodeRect(node);
  const wxImage image = Draw(wxSize(rect.GetRight() + 10, rect.GetBottom() + 10));
  EXPECT_EQ(At(image, rect.x + 3, rect.y + 3), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// A real paint through the toolkit lays the view out and draws it.
TEST_F(GraphicalViewDrawTest, PaintingTheWindowDrawsTheGraph) {
  int draws = 0;
  class CountingView : public ProbeView {
  public:
    CountingView(wxWindow* parent, int* draws) : ProbeView(parent), m_draws(draws) {}
    void OnDraw(wxDC& dc) override {
      ++*m_draws;
      ProbeView::OnDraw(dc);
    }
    int* m_draws;
  };
  auto* view = new CountingView(m_frame, &draws);
  view->SetSize(wxSize(400, 300));
  view->AddNode("DP[painted]", 0);
  view->Refresh();
  view->Update();
  EXPECT_TRUE(guitest::PumpUntil([&draws] { return draws > 0; }));
  EXPECT_FALSE(view->IsLayoutStale());
  view->Destroy();
}
