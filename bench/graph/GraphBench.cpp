// Builds domain-shaped graphs (10 endpoints per participant, about 4
// endpoints per topic) node by node, as a domain page does, and reports the
// build time, the cost of one repaint and of one hover change.
//
// Run: tests/with-xvfb.sh build/bench/graph/graph_bench [endpoints...]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TimedGraphicalView.h"

namespace {

class BenchApp : public wxApp {
public:
  bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets the toolkit deliver what is pending until cond() holds or a few
// seconds pass.
template <class Cond>
bool YieldUntil(Cond cond) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!cond()) {
    if (Clock::now() > deadline) return false;
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
  return true;
}

struct PaintFigures {
  double handlerMs = 0;  // inside the paint handler
  double wallMs = 0;     // from the request to the end of the paint
};

PaintFigures Repaint(TimedGraphicalView* view) {
  const int before = view->paints;
  const auto start = Clock::now();
  view->Refresh();
  view->Update();
  YieldUntil([&] { return view->paints > before; });
  return {view->lastPaintSeconds * 1000.0, Ms(start)};
}

struct HoverFigures {
  double motionMs = 0;   // the motion handler: hit test and invalidation
  double paintMs = 0;    // the paint that follows
  double wallMs = 0;
  bool changed = false;
};

HoverFigures Hover(TimedGraphicalView* view, const GraphicalViewNode& node) {
  const wxRect rect = view->GetNodeRect(node);
  const wxPoint at = view->CalcScrolledPosition(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
  const int before = view->paints;
  const auto start = Clock::now();
  HoverFigures figures;
  figures.motionMs = view->Move(at) * 1000.0;
  view->Update();
  YieldUntil([&] { return view->paints > before; });
  figures.wallMs = Ms(start);
  figures.paintMs = view->lastPaintSeconds * 1000.0;
  figures.changed = view->GetOveredNode() == node;
  return figures;
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Run(int endpoints) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "graph bench", wxPoint(0, 0), wxSize(1200, 800));
  auto* view = new TimedGraphicalView(frame);
  frame->Show();
  YieldUntil([&] { return view->paints > 0; });

  const int participants = endpoints / 10;
  const int topicCount = std::max(1, endpoints / 4);
  std::vector<GraphicalViewTopic> topics(topicCount);
  std::vector<GraphicalViewNode> endpointNodes;
  endpointNodes.reserve(endpoints);

  // Node by node, as discovery delivers them: a participant, then its
  // endpoints, each with the topic box of its key made on first use.
  const auto buildStart = Clock::now();
  int made = 0;
  for (int p = 0; p < participants; ++p) {
    const GraphicalViewNode participant =
        view->AddNode(wxString::Format("DP[/bench/app/participant%d]", p), 0);
    for (int e = 0; e < 10 && made < endpoints; ++e, ++made) {
      const bool writer = (e % 2) == 0;
      const unsigned entityId = (static_cast<unsigned>(e + 1) << 8) | (writer ? 0x02u : 0x07u);
      const GraphicalViewNode node =
          view->AddNode(wxString::Format(writer ? "DW[%08X]" : "DR[%08X]", entityId), wxLEFT, participant);
      const int key = static_cast<int>((static_cast<long long>(made) * 7919) % topicCount);
      if (!topics[key].IsOk()) {
        topics[key] = view->AddTopic(wxString::Format("bench/topic%d\nbench::Type%d", key, key % 50));
      }
      if (writer) {
        view->AddTopicOut(node, topics[key]);
      } else {
        view->AddTopicIn(node, topics[key]);
      }
      endpointNodes.push_back(node);
    }
  }
  const double addsMs = Ms(buildStart);
  const auto layoutStart = Clock::now();
  const wxSize extent = view->GetVirtualSize();  // the one layout of the batch
  const double layoutMs = Ms(layoutStart);

  std::vector<double> paintHandler, paintWall;
  for (int i = 0; i < 5; ++i) {
    const PaintFigures f = Repaint(view);
    paintHandler.push_back(f.handlerMs);
    paintWall.push_back(f.wallMs);
  }

  std::vector<double> hoverMotion, hoverPaint, hoverWall;
  bool hoverOk = true;
  for (int i = 0; i < 6; ++i) {
    const HoverFigures f = Hover(view, endpointNodes[i % 3]);
    if (i == 0) continue;  // the first also repaints after the build
    hoverOk = hoverOk && f.changed;
    hoverMotion.push_back(f.motionMs);
    hoverPaint.push_back(f.paintMs);
    hoverWall.push_back(f.wallMs);
  }

  // The same halfway down the graph, where the middle participant is.
  const GraphicalViewNode mid = endpointNodes[endpoints / 2];
  const GraphicalViewNode midNext = endpointNodes[endpoints / 2 + 1];
  view->Scroll(0, std::max(0, view->GetNodeRect(mid).y / 8 - 40));
  YieldUntil([&] { return view->paints > 0; });
  const PaintFigures middle = Repaint(view);
  Hover(view, mid);
  const HoverFigures midHover = Hover(view, midNext);

  // One more endpoint at full size: one relayout of the whole graph.
  view->AddNode("DW[0000FF02]", wxLEFT, view->AddNode("DP[/bench/late]", 0));
  const auto relayoutStart = Clock::now();
  view->GetVirtualSize();
  const double relayoutMs = Ms(relayoutStart);

  std::printf("endpoints %d: %d participants, %d topic boxes, extent %d x %d px\n", endpoints, participants,
              topicCount, extent.x, extent.y);
  std::printf("  build node by node: %.1f ms of adds + %.1f ms for the one layout = %.1f ms\n", addsMs, layoutMs,
              addsMs + layoutMs);
  std::printf("  repaint (1200x800 window): paint handler median %.2f ms, max %.2f ms; request to painted %.2f ms\n",
              Median(paintHandler), *std::max_element(paintHandler.begin(), paintHandler.end()),
              Median(paintWall));
  std::printf("  hover change: motion handler %.3f ms + paint %.2f ms (median), request to painted %.2f ms%s\n",
              Median(hoverMotion), Median(hoverPaint), Median(hoverWall), hoverOk ? "" : " [HOVER NOT CHANGED]");
  std::printf("  scrolled to the middle: repaint %.2f ms, hover change %.3f + %.2f ms%s\n", middle.handlerMs,
              midHover.motionMs, midHover.paintMs, midHover.changed ? "" : " [HOVER NOT CHANGED]");
  std::printf("  one more endpoint at full size: relayout %.1f ms\n", relayoutMs);
  std::fflush(stdout);

  frame->Destroy();
  YieldUntil([] { return true; });
  wxTheApp->ProcessPendingEvents();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  if (!wxEntryStart(argc, argv)) return 2;
  if (!wxTheApp->CallOnInit()) return 3;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000};
  for (int endpoints : sizes) {
    if (endpoints >= 20) Run(endpoints);
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
