// The participant page in a large domain: 1,000 participants with 10,000
// writers and readers, the page of one participant with 100 of them.
// Reports the time to open the page, the cost of one discovery and of one
// statistics update as the page handles them, and the longest stall of the
// event loop while notifications arrive from a middleware-like thread. The
// page sits in the main window's notebook, drained by the window's own
// timer while the loop runs, as in the program.
//
// Run by hand (the registry is built in a started application), from the
// source folder:
//   VADUZEDI_CONFIG=$PWD/monitor_vaduzedi.yaml scripts/isolated.sh tests/with-xvfb.sh
//       build/bench/participant/participant_page_bench --in-main-loop
#include "AppTestHarness.h"
#include "GraphicalView.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ParticipantStatusPanel.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using guitest::Endpoint;
using guitest::MakeGuid;

const uint32_t PARTICIPANTS = 1000;
const uint32_t ENDPOINTS = 10000;
const uint32_t PAGE_ENDPOINTS = 100;
const uint32_t TOPICS = 500;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

class BenchPage : public ParticipantStatusPanel {
public:
  using ParticipantStatusPanel::ParticipantStatusPanel;
  using ParticipantStatusPanel::m_logicalView;
  using ParticipantStatusPanel::m_nodes;
  using ParticipantStatusPanel::m_entityList;
};

wxAuiNotebook* FindNotebook(wxWindow* window) {
  if (auto* book = dynamic_cast<wxAuiNotebook*>(window)) return book;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* book = FindNotebook(child)) return book;
  }
  return nullptr;
}

// Ticks every millisecond while the loop runs; the longest gap between two
// ticks, the first counted from Begin, is the longest time the loop did not
// come back.
class StallProbe : public wxTimer {
public:
  // Measures from now: called before the first notification is sent, so
  // that a loop held up from its start is seen too.
  void Begin() {
    m_last = Clock::now();
    Start(1);
  }
  void Notify() override {
    const auto now = Clock::now();
    m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
    m_last = now;
  }
  double Longest() const { return m_longest; }

private:
  Clock::time_point m_last;
  double m_longest = 0;
};

// The page being measured. While a loop runs the main window's timer
// drains it; outside one the bench drains it in slices of this length.
ParticipantStatusPanel* g_page = nullptr;
constexpr auto kDrainSlice = std::chrono::milliseconds(30);

bool DrainPageSlice() {
  return g_page != nullptr && g_page->DrainPending(Clock::now() + kDrainSlice);
}

// Runs `feed` on a thread while the event loop runs; returns the longest
// stall and the time until the feed ended and all queued work was done.
struct LoopFigures {
  double longestStallMs = 0;
  double totalMs = 0;
};
LoopFigures RunLoopWhile(const std::function<void()>& feed) {
  std::atomic<bool> done{false};
  StallProbe probe;
  wxGUIEventLoop loop;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done && !wxTheApp->HasPendingEvents() && (g_page == nullptr || g_page->GetPendingCount() == 0)) loop.Exit();
  });
  const auto start = Clock::now();
  probe.Begin();
  std::thread worker([&] {
    feed();
    done = true;
  });
  watch.Start(5);
  loop.Run();
  probe.Stop();
  watch.Stop();
  worker.join();
  return {probe.Longest(), Ms(start)};
}

Endpoint EndpointOf(uint32_t peer, uint32_t n, uint32_t topic) {
  const bool writer = n % 2 == 0;
  const uint32_t id = writer ? guitest::UserWriterId(n + 1) : guitest::UserReaderId(n + 1);
  return {MakeGuid(peer, id), "Topic" + std::to_string(topic), "bench::Type", {}};
}

// The page participant is peer 1 (topics 0 to 49, a writer and a reader on
// each); every other peer has about ten endpoints spread over all topics.
std::vector<std::pair<Endpoint, bool>> DomainEndpoints() {
  std::vector<std::pair<Endpoint, bool>> out;
  for (uint32_t n = 0; n < PAGE_ENDPOINTS; ++n) out.push_back({EndpointOf(1, n, n / 2), n % 2 == 0});
  const uint32_t rest = ENDPOINTS - PAGE_ENDPOINTS;
  for (uint32_t i = 0; i < rest; ++i) {
    const uint32_t peer = 2 + i % (PARTICIPANTS - 1);
    const uint32_t n = i / (PARTICIPANTS - 1);
    out.push_back({EndpointOf(peer, n, (peer * 7 + n * 13) % TOPICS), n % 2 == 0});
  }
  return out;
}

void Add(guitest::TestDomain& domain, const std::pair<Endpoint, bool>& e) {
  if (e.second) {
    domain.AddWriter(e.first);
  } else {
    domain.AddReader(e.first);
  }
}

void Drain() {
  do {
    while (wxTheApp->HasPendingEvents()) wxTheApp->ProcessPendingEvents();
  } while (DrainPageSlice());
}

TEST(ParticipantPageBench, LargeDomain) {
  guitest::TestDomain domain(77);
  ASSERT_TRUE(domain.Watched());
  auto start = Clock::now();
  for (uint32_t p = 1; p <= PARTICIPANTS; ++p) {
    domain.AddParticipant(MakeGuid(p), "name=p" + std::to_string(p) + ";namespace=/bench;");
  }
  const auto endpoints = DomainEndpoints();
  for (const auto& e : endpoints) Add(domain, e);
  Drain();
  std::printf("registry: %u participants, %zu endpoints, fed and relayed in %.0f ms\n", PARTICIPANTS,
              endpoints.size(), Ms(start));

  DDSMonitoring_SimpleDataWriterEntityStatistics ws{};
  ws.sent_samples = {100, 1, 1000, 10};
  DDSMonitoring_SimpleDataReaderEntityStatistics rs{};
  rs.recv_samples = {100, 1, 1000, 10};
  auto stats = [&](const std::pair<Endpoint, bool>& e) {
    if (e.second) {
      domain.WriterStatistics(e.first.guid, ws);
    } else {
      domain.ReaderStatistics(e.first.guid, rs);
    }
  };
  uint32_t next = 100;
  // The same loads with no participant page open, for comparison: what the
  // rest of the window costs.
  auto loads = [&](const char* when) {
    const LoopFigures s = RunLoopWhile([&] {
      for (uint32_t i = 0; i < 2000; ++i) stats(endpoints[i]);
    });
    std::printf("%s: loop during 2000 statistics updates: longest stall %.1f ms\n", when, s.longestStallMs);
    const LoopFigures d = RunLoopWhile([&] {
      for (uint32_t i = 0; i < 200; ++i) Add(domain, {EndpointOf(2 + i, next + i, i % 60), i % 2 == 0});
    });
    next += 200;
    std::printf("%s: loop during 200 discoveries: longest stall %.1f ms\n", when, d.longestStallMs);
  };
  loads("no page open");

  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(1200, 900);
  wxAuiNotebook* book = FindNotebook(frame);
  ASSERT_NE(book, nullptr);
  auto participant = std::dynamic_pointer_cast<ParticipantInfo>(wxGetApp().GetMonitor().FindEntityByGuid(MakeGuid(1)));
  ASSERT_TRUE(participant);

  // Open: construction, the graph and the list from the registry, the first
  // layout and paint.
  start = Clock::now();
  auto* page = new BenchPage(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  page->SetParticipantInfo(participant);
  page->SetMonitor(wxGetApp().GetMonitor());
  g_page = page;
  book->AddPage(page, "bench", true);
  frame->SendSizeEvent();
  page->m_logicalView->Refresh();
  page->m_logicalView->Update();
  page->m_entityList->Update();
  const double openMs = Ms(start);
  std::printf("open: %.1f ms (%zu nodes on the graph, %d rows)\n", openMs, page->m_nodes.size(),
              page->m_entityList->GetItemCount());

  // Discoveries: remote endpoints on the page's topics, local endpoints
  // (each brings a pass over the registry), endpoints of other topics.
  struct Burst {
    const char* what;
    std::function<void(uint32_t)> add;
    uint32_t count;
  };
  const std::vector<Burst> discoveries = {
      {"remote endpoint on a page topic", [&](uint32_t i) { Add(domain, {EndpointOf(2 + i, next + i, i % 50), true}); }, 200},
      {"remote endpoint on another topic", [&](uint32_t i) { Add(domain, {EndpointOf(300 + i, next + i, 100 + i), true}); }, 200},
      {"local endpoint on a new topic", [&](uint32_t i) { Add(domain, {EndpointOf(1, next + i, 200 + i), true}); }, 20},
  };
  for (const auto& burst : discoveries) {
    for (uint32_t i = 0; i < burst.count; ++i) burst.add(i);
    start = Clock::now();
    Drain();
    std::printf("discovery, %s: %.3f ms each (%u queued, drained in %.1f ms)\n", burst.what,
                Ms(start) / burst.count, burst.count, Ms(start));
    next += burst.count;
  }

  // A change of the graph is laid out and drawn at the next paint.
  {
    double longest = 0, sum = 0;
    for (uint32_t i = 0; i < 10; ++i) {
      Add(domain, {EndpointOf(2 + i, next + i, i % 50), true});
      Drain();
      const auto t = Clock::now();
      page->m_logicalView->GetVirtualSize();  // lays the pending change out
      page->m_logicalView->Refresh();
      page->m_logicalView->Update();
      const double ms = Ms(t);
      longest = std::max(longest, ms);
      sum += ms;
    }
    next += 10;
    std::printf("graph layout and paint after a discovery: %.1f ms on average, %.1f ms at most\n", sum / 10,
                longest);
  }

  // Statistics: of the page's own endpoints, and of everybody else's.
  for (uint32_t i = 0; i < PAGE_ENDPOINTS; ++i) stats(endpoints[i]);
  start = Clock::now();
  Drain();
  std::printf("statistics, own endpoint: %.3f ms each\n", Ms(start) / PAGE_ENDPOINTS);
  for (uint32_t i = PAGE_ENDPOINTS; i < PAGE_ENDPOINTS + 2000; ++i) stats(endpoints[i]);
  start = Clock::now();
  Drain();
  std::printf("statistics, another participant's endpoint: %.3f ms each\n", Ms(start) / 2000);

  // The first turns of the loop after the page opened lay out and paint the
  // window around it once; reported on their own.
  const LoopFigures settle = RunLoopWhile([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  std::printf("page open: loop during its first 300 ms: longest stall %.1f ms\n", settle.longestStallMs);
  loads("page open");

  // The loop while one statistics period of the whole domain and a
  // discovery burst arrive from a worker thread.
  const LoopFigures statsLoop = RunLoopWhile([&] {
    for (const auto& e : endpoints) stats(e);
  });
  std::printf("loop during %zu statistics updates: longest stall %.1f ms, all handled after %.0f ms\n",
              endpoints.size(), statsLoop.longestStallMs, statsLoop.totalMs);
  const LoopFigures discoveryLoop = RunLoopWhile([&] {
    for (uint32_t i = 0; i < 500; ++i) Add(domain, {EndpointOf(2 + i, next + i, i % 60), i % 2 == 0});
  });
  std::printf("loop during 500 discoveries: longest stall %.1f ms, all handled after %.0f ms\n",
              discoveryLoop.longestStallMs, discoveryLoop.totalMs);

  g_page = nullptr;
  book->DeletePage(book->GetPageIndex(page));
  Drain();
  SUCCEED();
}

}  // namespace
