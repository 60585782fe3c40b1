// Feeds 1,000 participants with 10 endpoints each (5 writers, 5 readers on
// 2,500 topics) through the Monitor's discovery handlers on a worker thread,
// as fast as the engine takes them, while the application marks them for
// the main window's drain, with the domain page and a participant page
// open; then 10,000 statistics records a second for 10 s; then disposes
// every entity. The GUI thread runs a real event loop throughout. Reports:
// - for the discovery and the disposal: the longest stall of the event loop
//   from the first event on (the longest gap between two ticks of a 2 ms
//   timer started before the first event) and the time from the last event
//   until the trees and both pages are exact;
// - for the statistics: the GUI thread's CPU time over the 10 s, as a share
//   of one core;
// - the time to open the domain page over the full registry.
#include "AppTestHarness.h"
#include "DomainStatusPanel.h"
#include "GraphicalView.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ParticipantStatusPanel.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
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

// Ticks every 2 ms and keeps the longest gap between two ticks, counted
// from Start(): the first gap runs from the moment it is started.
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

ParticipantStatusPanel* FindParticipantPage(wxAuiNotebook* book) {
  for (size_t i = 0; i < book->GetPageCount(); ++i) {
    if (auto* page = dynamic_cast<ParticipantStatusPanel*>(book->GetPage(i))) return page;
  }
  return nullptr;
}

wxDataViewListCtrl* FindList(wxWindow* window) {
  if (auto* list = dynamic_cast<wxDataViewListCtrl*>(window)) return list;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* list = FindList(child)) return list;
  }
  return nullptr;
}

// Rows of the participant page's endpoint list, and those marked disposed.
void CountRows(wxDataViewListCtrl* list, int* rows, int* disposed) {
  *rows = list->GetItemCount();
  *disposed = 0;
  const unsigned int columns = list->GetColumnCount();
  for (int r = 0; r < *rows; ++r) {
    for (unsigned int c = 0; c < columns; ++c) {
      if (list->GetTextValue(static_cast<unsigned int>(r), c) == "Disposed") {
        ++*disposed;
        break;
      }
    }
  }
}

// Runs a real event loop until pred() holds (looked at every 10 ms) or the
// timeout passes; pred()'s last value.
bool RunLoopUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool result = pred();
  if (result) return true;
  wxEventLoop loop;
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    result = pred();
    if (result || Clock::now() > deadline) loop.ScheduleExit();
  });
  check.Start(10);
  loop.Run();
  return result;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

TEST(MainWindowBench, BurstStatisticsAndDisposalWithPagesOpen) {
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
  wxTreeCtrl* byIp = trees[2];

  std::vector<Guid> all;
  std::vector<Guid> writers;
  for (uint32_t p = 0; p < kParticipants; ++p) {
    all.push_back(guitest::MakeGuid(1000 + p));
    for (uint32_t k = 0; k < kEndpointsPerParticipant; ++k) {
      all.push_back(guitest::MakeGuid(1000 + p, k < 5 ? guitest::UserWriterId(k + 1) : guitest::UserReaderId(k + 1)));
      if (k < 5) writers.push_back(all.back());
    }
  }
  auto participantName = [](uint32_t p) { return "name=node" + std::to_string(p) + ";namespace=/bench;"; };
  auto address = [](uint32_t p) -> std::array<uint8_t, 4> {
    return {10, 0, static_cast<uint8_t>(p / 250), static_cast<uint8_t>(p % 250)};
  };
  auto endpointOf = [&](uint32_t p, uint32_t k) {
    const uint32_t topic = (p * kEndpointsPerParticipant + k) % kTopics;
    return guitest::Endpoint{all[p * (kEndpointsPerParticipant + 1) + 1 + k], "Topic" + std::to_string(topic),
                             "bench::Type", {}};
  };

  // Disposed entities leave the trees, so that "exact" after the disposal
  // is an empty tree.
  VaduzEdiMonitorApp& app = wxGetApp();
  app.SetDisposedEntitiesShown(false);
  // The first participant is known before the burst, so that its page is
  // open while its endpoints arrive.
  domain.AddParticipant(all[0], participantName(0), address(0));
  ASSERT_TRUE(RunLoopUntil([&] { return Grandchildren(byDomain) == 1; }, 5000));
  frame->ShowParticipantPage(std::dynamic_pointer_cast<ParticipantInfo>(app.GetMonitor().FindEntityByGuid(all[0])));
  frame->ShowDomainPage(kDomain);
  ParticipantStatusPanel* participantPage = FindParticipantPage(book);
  ASSERT_NE(participantPage, nullptr);
  wxDataViewListCtrl* rows = FindList(participantPage);
  ASSERT_NE(rows, nullptr);
  RunLoopUntil([] { return false; }, 200);

  // Discovery.
  StallMeter stalls;
  std::atomic<bool> fed{false};
  Clock::time_point lastEvent;
  stalls.Start();
  const Clock::time_point start = Clock::now();
  std::thread feeder([&] {
    for (uint32_t p = 0; p < kParticipants; ++p) {
      if (p > 0) domain.AddParticipant(all[p * (kEndpointsPerParticipant + 1)], participantName(p), address(p));
      for (uint32_t k = 0; k < kEndpointsPerParticipant; ++k) {
        if (k < 5) {
          domain.AddWriter(endpointOf(p, k));
        } else {
          domain.AddReader(endpointOf(p, k));
        }
      }
    }
    lastEvent = Clock::now();
    fed = true;
  });
  auto discoveredExactly = [&] {
    if (!fed) return false;
    if (Grandchildren(byDomain) != kParticipants || Grandchildren(byIp) != kParticipants ||
        Grandchildren(topicTree) != kTopics) {
      return false;
    }
    int count = 0, disposed = 0;
    CountRows(rows, &count, &disposed);
    if (count != static_cast<int>(kEndpointsPerParticipant) || disposed != 0) return false;
    return std::all_of(all.begin(), all.end(), [&](const Guid& g) { return page->HasEntry(g); });
  };
  const bool discovered = RunLoopUntil(discoveredExactly, 600000);
  const Clock::time_point discoveredAt = Clock::now();
  feeder.join();
  stalls.Stop();
  ASSERT_TRUE(discovered);
  const Clock::duration discoveryStall = stalls.Longest();
  const Clock::duration discoveryFeed = lastEvent - start;
  const Clock::duration discoveryExact = discoveredAt - lastEvent;

  // Statistics: 10,000 records a second for 10 s, one writer selected.
  app.ShowEntity(writers[0]);
  std::atomic<bool> statsDone{false};
  const double cpuBefore = ThreadCpuSeconds();
  const Clock::time_point statsStart = Clock::now();
  std::thread statistics([&] {
    constexpr int kPerMs = 10;
    size_t next = 0;
    for (int ms = 0; ms < 10000; ++ms) {
      std::this_thread::sleep_until(statsStart + std::chrono::milliseconds(ms));
      for (int i = 0; i < kPerMs; ++i) {
        DDSMonitoring_SimpleDataWriterEntityStatistics s{};
        s.liveliness_lost.count = ms;
        domain.WriterStatistics(writers[next++ % writers.size()], s);
      }
    }
    statsDone = true;
  });
  RunLoopUntil([&] { return statsDone.load(); }, 60000);
  const Clock::time_point statsEnd = Clock::now();
  const double cpuAfter = ThreadCpuSeconds();
  statistics.join();

  // Disposal: every endpoint, then every participant.
  fed = false;
  stalls.Start();
  const Clock::time_point disposeStart = Clock::now();
  std::thread disposer([&] {
    for (uint32_t p = 0; p < kParticipants; ++p) {
      for (uint32_t k = 0; k < kEndpointsPerParticipant; ++k) {
        if (k < 5) {
          domain.DisposeWriter(endpointOf(p, k));
        } else {
          domain.DisposeReader(endpointOf(p, k));
        }
      }
    }
    for (uint32_t p = 0; p < kParticipants; ++p) {
      domain.DisposeParticipant(all[p * (kEndpointsPerParticipant + 1)], participantName(p));
    }
    lastEvent = Clock::now();
    fed = true;
  });
  auto disposedExactly = [&] {
    if (!fed) return false;
    if (Grandchildren(byDomain) != 0 || Grandchildren(byIp) != 0 || Grandchildren(topicTree) != 0) return false;
    int count = 0, disposed = 0;
    CountRows(rows, &count, &disposed);
    if (count != disposed) return false;
    return std::none_of(all.begin(), all.end(), [&](const Guid& g) { return page->HasEntry(g); });
  };
  const bool disposedAll = RunLoopUntil(disposedExactly, 600000);
  const Clock::time_point disposedAt = Clock::now();
  disposer.join();
  stalls.Stop();
  EXPECT_TRUE(disposedAll);
  app.SetDisposedEntitiesShown(true);

  // Opening the page over the full registry.
  frame->SetEntityList({}, {});  // closes the pages (the engine still watches the domain)
  RunLoopUntil([] { return false; }, 200);
  const Clock::time_point openStart = Clock::now();
  frame->ShowDomainPage(kDomain);
  DomainStatusPanel* reopened = FindDomainPage(book);
  ASSERT_NE(reopened, nullptr);
  reopened->GetGraphicalView()->Update();
  book->Update();
  const Clock::time_point opened = Clock::now();

  std::printf("entities fed: %zu (%u participants, %u endpoints, %u topics)\n", all.size(), kParticipants,
              kParticipants * kEndpointsPerParticipant, kTopics);
  std::printf("discovery: feeding took                %8.1f ms\n", Ms(discoveryFeed));
  std::printf("discovery: longest event-loop stall    %8.1f ms (goal < 50; 2 ms timer, from the first event)\n",
              Ms(discoveryStall));
  std::printf("discovery: last event -> exact         %8.1f ms (goal < 500; trees, domain and participant page)\n",
              Ms(discoveryExact));
  std::printf("statistics: %d records in              %8.1f ms (%.0f a second; goal 10000 for 10 s)\n", 100000,
              Ms(statsEnd - statsStart), 100000.0 / std::chrono::duration<double>(statsEnd - statsStart).count());
  std::printf("statistics: GUI thread CPU             %8.1f %% of a core (goal < 10)\n",
              100.0 * (cpuAfter - cpuBefore) / std::chrono::duration<double>(statsEnd - statsStart).count());
  std::printf("disposal: feeding took                 %8.1f ms\n", Ms(lastEvent - disposeStart));
  std::printf("disposal: longest event-loop stall     %8.1f ms (goal < 50; 2 ms timer, from the first event)\n",
              Ms(stalls.Longest()));
  std::printf("disposal: last event -> exact          %8.1f ms (goal < 500)%s\n", Ms(disposedAt - lastEvent),
              disposedAll ? "" : " NOT EXACT");
  std::printf("tree updates run:                      %8d\n", guitest::TreeRebuildCount());
  std::printf("domain page open over the registry:    %8.1f ms (goal < 1000)\n", Ms(opened - openStart));
}
