// Feeds 1,000 participants with 10 endpoints each (5 writers, 5 readers on
// 2,500 topics) through the Monitor's discovery handlers on a worker thread,
// as fast as the engine takes them, while the application relays them to the
// main window and the domain page is open. Reports:
// - the time from the last discovery until the trees and the domain page
//   show every entity;
// - the longest stall of the event loop during the burst (the longest gap
//   between two ticks of a 2 ms timer);
// - the time to open the domain page over the full registry (construction,
//   layout and the first paint).
#include "AppTestHarness.h"
#include "DomainStatusPanel.h"
#include "GraphicalView.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDomain = 77;
constexpr uint32_t kParticipants = 1000;
constexpr uint32_t kEndpointsPerParticipant = 10;
constexpr uint32_t kTopics = 2500;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void FindTrees(wxWindow* window, std::vector<wxTreeCtrl*>& trees) {
  if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) trees.push_back(tree);
  for (wxWindow* child : window->GetChildren()) FindTrees(child, trees);
}

wxAuiNotebook* FindNotebook(wxWindow* window) {
  if (auto* book = dynamic_cast<wxAuiNotebook*>(window)) return book;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* book = FindNotebook(child)) return book;
  }
  return nullptr;
}

DomainStatusPanel* FindDomainPage(wxAuiNotebook* book) {
  for (size_t i = 0; i < book->GetPageCount(); ++i) {
    if (auto* page = dynamic_cast<DomainStatusPanel*>(book->GetPage(i))) return page;
  }
  return nullptr;
}

size_t Grandchildren(wxTreeCtrl* tree) {
  size_t count = 0;
  wxTreeItemIdValue cookie;
  const wxTreeItemId root = tree->GetRootItem();
  for (wxTreeItemId c = tree->GetFirstChild(root, cookie); c.IsOk(); c = tree->GetNextChild(root, cookie)) {
    count += tree->GetChildrenCount(c, false);
  }
  return count;
}

// Ticks every 2 ms and keeps the longest gap between two ticks.
class StallMeter : public wxTimer {
public:
  void Start() {
    m_last = Clock::now();
    m_longest = Clock::duration::zero();
    wxTimer::Start(2);
  }
  void Notify() override {
    const auto now = Clock::now();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }
  Clock::duration Longest() const { return m_longest; }

private:
  Clock::time_point m_last;
  Clock::duration m_longest{};
};

}  // namespace

TEST(MainWindowBench, DiscoveryBurstWithTheDomainPageOpen) {
  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(1280, 900);
  guitest::TestDomain domain(kDomain);
  ASSERT_TRUE(domain.Watched());
  frame->ShowDomainPage(kDomain);
  wxAuiNotebook* book = FindNotebook(frame);
  ASSERT_NE(book, nullptr);
  DomainStatusPanel* page = FindDomainPage(book);
  ASSERT_NE(page, nullptr);
  std::vector<wxTreeCtrl*> trees;
  FindTrees(frame, trees);
  ASSERT_EQ(trees.size(), 3u);  // topics, by domain, by Ip (creation order)
  wxTreeCtrl* topicTree = trees[0];
  wxTreeCtrl* byDomain = trees[1];
  guitest::Pump();

  std::vector<Guid> all;
  for (uint32_t p = 0; p < kParticipants; ++p) {
    all.push_back(guitest::MakeGuid(1000 + p));
    for (uint32_t k = 0; k < kEndpointsPerParticipant; ++k) {
      all.push_back(guitest::MakeGuid(1000 + p, k < 5 ? guitest::UserWriterId(k + 1) : guitest::UserReaderId(k + 1)));
    }
  }

  StallMeter stalls;
  stalls.Start();
  std::atomic<bool> fed{false};
  Clock::time_point lastDiscovery;
  const Clock::time_point start = Clock::now();
  std::thread feeder([&] {
    size_t i = 0;
    for (uint32_t p = 0; p < kParticipants; ++p) {
      const Guid participant = all[i++];
      domain.AddParticipant(participant, "name=node" + std::to_string(p) + ";namespace=/bench;",
                            {10, 0, static_cast<uint8_t>(p / 250), static_cast<uint8_t>(p % 250)});
      for (uint32_t k = 0; k < kEndpointsPerParticipant; ++k) {
        const uint32_t topic = (p * kEndpointsPerParticipant + k) % kTopics;
        guitest::Endpoint e{all[i++], "Topic" + std::to_string(topic), "bench::Type", {}};
        if (k < 5) {
          domain.AddWriter(e);
        } else {
          domain.AddReader(e);
        }
      }
    }
    lastDiscovery = Clock::now();
    fed = true;
  });

  auto everythingShown = [&] {
    if (!fed) return false;
    if (Grandchildren(byDomain) != kParticipants || Grandchildren(topicTree) != kTopics) return false;
    if (!page->HasEntry(all.back())) return false;
    return std::all_of(all.begin(), all.end(), [&](const Guid& g) { return page->HasEntry(g); });
  };
  const bool shown = guitest::PumpUntil(everythingShown, 600000);
  const Clock::time_point done = Clock::now();
  feeder.join();
  stalls.Stop();
  ASSERT_TRUE(shown);
  // Paint once more so that the last relayout is part of the figure.
  page->GetGraphicalView()->Refresh();
  page->GetGraphicalView()->Update();
  const Clock::time_point painted = Clock::now();

  // Opening the page over the full registry.
  frame->SetEntityList({}, {});  // closes the page (the engine still watches the domain)
  guitest::Pump();
  const Clock::time_point openStart = Clock::now();
  frame->ShowDomainPage(kDomain);
  DomainStatusPanel* reopened = FindDomainPage(book);
  ASSERT_NE(reopened, nullptr);
  reopened->GetGraphicalView()->Update();
  book->Update();
  const Clock::time_point opened = Clock::now();
  EXPECT_TRUE(reopened->HasEntry(all.back()));

  std::printf("entities fed: %zu (%u participants, %u endpoints, %u topics)\n", all.size(), kParticipants,
              kParticipants * kEndpointsPerParticipant, kTopics);
  std::printf("feeding took:                          %8.1f ms\n", Ms(lastDiscovery - start));
  std::printf("last discovery -> everything shown:    %8.1f ms (goal < 2000)\n", Ms(done - lastDiscovery));
  std::printf("  ... and painted:                     %8.1f ms\n", Ms(painted - lastDiscovery));
  std::printf("longest event-loop stall:              %8.1f ms (goal < 100; 2 ms timer)\n", Ms(stalls.Longest()));
  std::printf("tree rebuilds run:                     %8d\n", guitest::TreeRebuildCount());
  std::printf("domain page open over the registry:    %8.1f ms (goal < 1000)\n", Ms(opened - openStart));
}
