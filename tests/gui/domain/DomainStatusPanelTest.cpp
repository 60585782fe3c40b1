// The domain page in a started application: its graph from the registry and
// from discovery that a worker thread feeds to the Monitor, disposals, the
// selection of an entity in the main frame, and work still queued when the
// page goes.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>

#include <wx/dataview.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <wx/weakref.h>

#include "AppTestHarness.h"
#include "DrainTestSupport.h"
#include "DomainStatusPanel.h"
#include "GenerateTopicKey.h"
#include "GraphicalView.h"
#include "GuidClientData.h"
#include "GuiTestSupport.h"
#include "GuidText.h"
#include "MiddlewareWorker.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "TopicStatusPanel.h"
#include "VaduzEdiMonitorApp.h"

using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::TestDomain;
using guitest::UserReaderId;
using guitest::UserWriterId;

namespace {

const std::string KEY = GenerateTopicKey("Chatter", "demo::Msg");

class DomainStatusPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "domain page", wxPoint(0, 0), wxSize(700, 500));
    m_frame->Show();
  }
  void TearDown() override {
    m_frame->Destroy();
    guitest::Pump();
  }

  DomainStatusPanel* OpenPage(int domainId) {
    m_page = new DomainStatusPanel(m_frame, wxID_ANY, domainId);
    m_frame->SendSizeEvent();
    guitest::Pump();
    return m_page;
  }

  GraphicalView* View() const { return m_page->GetGraphicalView(); }
  wxString Label(const Guid& guid) const { return View()->GetNodeLabel(m_page->GetNode(guid)); }

  void Click(const wxPoint& windowPoint) {
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetPosition(windowPoint);
      event.SetEventObject(View());
      event.SetId(View()->GetId());
      View()->ProcessWindowEvent(event);
    }
  }
  wxPoint CentreOf(const GraphicalViewNode& node) const {
    const wxRect rect = View()->GetNodeRect(node);
    return View()->CalcScrolledPosition(wxPoint(rect.x + rect.width / 2, rect.y + 3));
  }

  wxFrame* m_frame = nullptr;
  DomainStatusPanel* m_page = nullptr;
};

// The "guid" row of the main frame's QoS grid, which shows the selected
// entity.
wxString SelectedGuidText() {
  std::function<wxPropertyGridManager*(wxWindow*)> find = [&find](wxWindow* window) -> wxPropertyGridManager* {
    if (auto* manager = dynamic_cast<wxPropertyGridManager*>(window)) {
      if (manager->GetCurrentPage() && manager->GetCurrentPage()->GetPropertyByName("guid")) return manager;
    }
    for (wxWindow* child : window->GetChildren()) {
      if (wxPropertyGridManager* found = find(child)) return found;
    }
    return nullptr;
  };
  MonitorFrame* frame = guitest::Frame();
  if (!frame) return wxString();
  wxPropertyGridManager* manager = find(frame);
  if (!manager) return wxString();
  return manager->GetCurrentPage()->GetPropertyByName("guid")->GetValueAsString();
}

// Ends the test process with a message when Done is not called in time: a
// test whose threads wait for each other fails instead of hanging (the GUI
// thread may be one of them).
class Watchdog {
public:
  Watchdog(const char* what, std::chrono::seconds limit)
      : m_thread([this, what, limit] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_ended.wait_for(lock, limit, [this] { return m_done; })) {
            std::fprintf(stderr, "%s\n", what);
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() { Done(); }
  void Done() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_ended.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_done = false;
  std::thread m_thread;
};

// Called before the pages in each dispatch. At its first endpoint discovery
// it lets another thread take the Monitor's entity lock, which that thread
// then holds while it announces a writer through discovery (entity lock,
// then dispatch lock), before the pages are called.
class DispatchGate : public AnyMonitorWatcher {
public:
  void OnDataWriterDiscovered(const Guid&) override { Open(); }
  void OnDataReaderDiscovered(const Guid&) override { Open(); }

  void WaitForTheFirstDispatch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_inDispatch; });
  }
  void TheLockIsHeld() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lockHeld = true;
    }
    m_changed.notify_all();
  }

private:
  void Open() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_inDispatch) return;
    m_inDispatch = true;
    m_changed.notify_all();
    // While the dispatch holds the entity lock the other thread cannot take
    // it: then the dispatch goes on after a while.
    m_changed.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_lockHeld; });
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_inDispatch = false;
  bool m_lockHeld = false;
};

// The rows of the first endpoint list below `window`, -1 when it has none.
int EndpointRows(wxWindow* window) {
  if (auto* list = dynamic_cast<wxDataViewListCtrl*>(window)) return list->GetItemCount();
  for (wxWindow* child : window->GetChildren()) {
    const int rows = EndpointRows(child);
    if (rows >= 0) return rows;
  }
  return -1;
}

}  // namespace

TEST_F(DomainStatusPanelTest, AnEmptyDomainGivesAnEmptyGraphThatFillsLive) {
  TestDomain domain(41);
  ASSERT_TRUE(domain.Watched());
  OpenPage(41);
  EXPECT_EQ(m_page->GetDomainId(), 41);
  const Guid p = MakeGuid(1);
  EXPECT_FALSE(m_page->HasEntry(p));

  const Endpoint w{MakeGuid(1, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint r{MakeGuid(1, UserReaderId(2)), "Chatter", "demo::Msg", {}};
  const Endpoint builtin{MakeGuid(1, guitest::BuiltinWriterId(3)), "Chatter", "demo::Msg", {}};
  // The Monitor calls the page on the worker thread of the test domain.
  domain.AddParticipant(p, "name=talker;namespace=/demo;");
  domain.AddWriter(w);
  domain.AddReader(r);
  domain.AddWriter(builtin);
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return m_page->HasEntry(r.guid); }));

  EXPECT_EQ(Label(p), "DP[/demo/talker]");
  EXPECT_EQ(Label(w.guid), wxString::Format("DW[%08X]", w.guid.entityId));
  EXPECT_EQ(Label(r.guid), wxString::Format("DR[%08X]", r.guid.entityId));
  EXPECT_FALSE(m_page->HasEntry(builtin.guid)) << "built-in endpoints never appear";
  EXPECT_EQ(View()->GetNodeChildrenCount(m_page->GetNode(p)), 2);
  const GraphicalViewTopic box = m_page->GetTopicBox(KEY);
  ASSERT_TRUE(box.IsOk());
  EXPECT_EQ(View()->GetTopicLabel(box), "Chatter\ndemo::Msg");
  EXPECT_EQ(View()->GetNodeLinkKind(m_page->GetNode(w.guid)), 2);
  EXPECT_EQ(View()->GetNodeLinkKind(m_page->GetNode(r.guid)), 1);

  domain.DisposeWriter(w);
  domain.DisposeWriter(builtin);
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return !m_page->HasEntry(w.guid); }));
  EXPECT_EQ(View()->GetNodeChildrenCount(m_page->GetNode(p)), 1);
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 1u);

  domain.DisposeParticipant(p);
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return !m_page->HasEntry(p); }));
  EXPECT_TRUE(m_page->HasEntry(r.guid)) << "the reader's entry waits for its own disposal";
  EXPECT_FALSE(m_page->GetNode(r.guid).IsOk());
  EXPECT_TRUE(m_page->GetTopicBox(KEY).IsOk());
  domain.DisposeReader(r);
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return !m_page->HasEntry(r.guid); }));
  EXPECT_FALSE(m_page->GetTopicBox(KEY).IsOk());
}

TEST_F(DomainStatusPanelTest, FilledFromTheRegistryWithTheUserDefinedLiveEntitiesOfItsDomain) {
  TestDomain domain(42);
  TestDomain other(43);
  ASSERT_TRUE(domain.Watched());
  ASSERT_TRUE(other.Watched());
  const Guid named = MakeGuid(1);
  const Guid unnamed = MakeGuid(2);
  const Guid gone = MakeGuid(3);
  const Guid elsewhere = MakeGuid(4);
  domain.AddParticipant(named, "name=talker;namespace=/demo;");
  domain.AddParticipant(unnamed);
  domain.AddParticipant(gone);
  other.AddParticipant(elsewhere);
  const Endpoint w{MakeGuid(1, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint r{MakeGuid(2, UserReaderId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint r2{MakeGuid(2, UserReaderId(2)), "Chatter", "demo::Other", {}};
  const Endpoint disposed{MakeGuid(1, UserWriterId(2)), "Chatter", "demo::Msg", {}};
  const Endpoint builtin{MakeGuid(1, guitest::BuiltinReaderId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint foreign{MakeGuid(4, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  domain.AddWriter(w);
  domain.AddReader(r);
  domain.AddReader(r2);
  domain.AddWriter(disposed);
  domain.DisposeWriter(disposed);
  domain.AddReader(builtin);
  other.AddWriter(foreign);
  domain.DisposeParticipant(gone);
  guitest::Pump();

  OpenPage(42);
  EXPECT_EQ(Label(named), "DP[/demo/talker]");
  EXPECT_EQ(Label(unnamed), "DP[" + GuidPrefixToStr(unnamed) + "]");
  EXPECT_FALSE(m_page->HasEntry(gone));
  EXPECT_FALSE(m_page->HasEntry(elsewhere));
  EXPECT_FALSE(m_page->HasEntry(foreign.guid));
  EXPECT_FALSE(m_page->HasEntry(disposed.guid));
  EXPECT_FALSE(m_page->HasEntry(builtin.guid));
  EXPECT_EQ(Label(w.guid), wxString::Format("DW[%08X]", w.guid.entityId));
  EXPECT_EQ(Label(r.guid), wxString::Format("DR[%08X]", r.guid.entityId));
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 2u);
  EXPECT_EQ(View()->GetNodeLinkTopic(m_page->GetNode(w.guid)), View()->GetNodeLinkTopic(m_page->GetNode(r.guid)));
  EXPECT_TRUE(m_page->GetTopicBox(GenerateTopicKey("Chatter", "demo::Other")).IsOk());

  // A participant of another domain discovered later stays off the page.
  const Guid late = MakeGuid(5);
  other.AddParticipant(late);
  domain.AddParticipant(MakeGuid(6));
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return m_page->HasEntry(MakeGuid(6)); }));
  EXPECT_FALSE(m_page->HasEntry(late));
}

TEST_F(DomainStatusPanelTest, ClickingAnEntityShowsItInTheMainFrame) {
  TestDomain domain(44);
  ASSERT_TRUE(domain.Watched());
  const Guid p = MakeGuid(1);
  domain.AddParticipant(p, "name=talker;namespace=/demo;");
  const Endpoint w{MakeGuid(1, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  domain.AddWriter(w);
  guitest::Pump();
  OpenPage(44);
  ASSERT_TRUE(m_page->GetNode(w.guid).IsOk());

  Click(CentreOf(m_page->GetNode(w.guid)));
  EXPECT_EQ(View()->GetSelection(), m_page->GetNode(w.guid));
  ASSERT_TRUE(guitest::PumpUntil([&] { return SelectedGuidText() == GuidToStr(w.guid); }))
      << SelectedGuidText();

  Click(CentreOf(m_page->GetNode(p)));
  ASSERT_TRUE(guitest::PumpUntil([&] { return SelectedGuidText() == GuidToStr(p); })) << SelectedGuidText();

  // Empty space only clears the graph's selection.
  const wxRect topicRect = View()->GetTopicRect(m_page->GetTopicBox(KEY));
  Click(View()->CalcScrolledPosition(topicRect.GetPosition() + wxPoint(3, 3)));
  EXPECT_FALSE(View()->GetSelection().IsOk());
  guitest::Pump();
  EXPECT_EQ(SelectedGuidText(), GuidToStr(p));
}

// Changes the Monitor's calls marked on the page go with the page, and no
// later call reaches it (under AddressSanitizer a call that reached the
// destroyed page would be a use after free).
TEST_F(DomainStatusPanelTest, ClosingThePageDropsItsQueuedWork) {
  TestDomain domain(45);
  ASSERT_TRUE(domain.Watched());
  OpenPage(45);
  const Guid p = MakeGuid(1);
  // The GUI thread does not turn until the page is gone.
  domain.SetOverlapped(true);
  domain.AddParticipant(p);
  for (uint32_t i = 1; i <= 20; ++i) {
    domain.AddWriter(Endpoint{MakeGuid(1, UserWriterId(i)), "Chatter", "demo::Msg", {}});
  }
  domain.DisposeParticipant(p);
  domain.WaitForCalls(false);
  domain.SetOverlapped(false);
  // The work waits on the page: nothing is applied before the drain.
  EXPECT_EQ(m_page->GetPendingCount(), 21u);
  EXPECT_FALSE(m_page->HasEntry(p));
  wxWeakRef<DomainStatusPanel> gone(m_page);
  m_page->Destroy();
  m_page = nullptr;
  guitest::Pump();
  EXPECT_FALSE(gone);
  // Later calls reach no page; a page opened now shows the registry as it
  // is, nothing of the closed page's work.
  domain.AddParticipant(MakeGuid(2));
  for (uint32_t i = 1; i <= 20; ++i) {
    domain.DisposeWriter(Endpoint{MakeGuid(1, UserWriterId(i)), "Chatter", "demo::Msg", {}});
  }
  guitest::Pump();
  OpenPage(45);
  EXPECT_EQ(m_page->GetPendingCount(), 0u);
  EXPECT_TRUE(m_page->HasEntry(MakeGuid(2)));
  EXPECT_FALSE(m_page->HasEntry(p));
  EXPECT_FALSE(m_page->HasEntry(MakeGuid(1, UserWriterId(1))));
}

// An endpoint announced in one domain for a participant known from another
// is drawn on neither page: the page of the participant's domain would keep
// it after its own domain, and its record, had gone. Every node left on the
// page selects its own, live entity.
TEST_F(DomainStatusPanelTest, AnEndpointOfAnotherDomainIsNotDrawnUnderItsParticipant) {
  TestDomain home(61);
  auto away = std::make_unique<TestDomain>(62);
  ASSERT_TRUE(home.Watched());
  ASSERT_TRUE(away->Watched());
  const Guid p = MakeGuid(1);
  home.AddParticipant(p, "name=talker;namespace=/demo;");
  const Endpoint own{MakeGuid(1, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint early{MakeGuid(1, UserWriterId(2)), "Chatter", "demo::Msg", {}};
  const Endpoint late{MakeGuid(1, UserReaderId(3)), "Chatter", "demo::Msg", {}};
  home.AddWriter(own);
  away->AddWriter(early);  // known before the page opens
  guitest::Pump();
  OpenPage(61);
  EXPECT_TRUE(m_page->HasEntry(own.guid));
  EXPECT_FALSE(m_page->HasEntry(early.guid));

  away->AddReader(late);  // announced while the page is open
  home.AddParticipant(MakeGuid(2));
  ASSERT_TRUE(guitest::DrainUntil(*m_page, [&] { return m_page->HasEntry(MakeGuid(2)); }));
  guitest::DrainAll(*m_page);
  EXPECT_FALSE(m_page->HasEntry(late.guid));
  EXPECT_EQ(View()->GetNodeChildrenCount(m_page->GetNode(p)), 1);
  EXPECT_EQ(m_page->GetTopicEndpointCount(KEY), 1u);

  // The other domain goes, and its records with it; then every node is
  // clicked.
  away.reset();
  guitest::Pump();
  ASSERT_EQ(wxGetApp().GetMonitor().FindEntityByGuid(late.guid), nullptr);
  for (const Guid& guid : {own.guid, p, MakeGuid(2)}) {
    const GraphicalViewNode node = m_page->GetNode(guid);
    ASSERT_TRUE(node.IsOk());
    const auto* data = dynamic_cast<const GuidClientData*>(View()->GetNodeClientData(node));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_guid, guid);
    EXPECT_EQ(View()->GetNodeItemData(node), nullptr) << "no record pointer is kept";
    Click(CentreOf(node));
    ASSERT_TRUE(guitest::PumpUntil([&] { return SelectedGuidText() == GuidToStr(guid); })) << SelectedGuidText();
  }
}

TEST_F(DomainStatusPanelTest, ScrollRightAfterTheFillScrolls) {
  TestDomain domain(46);
  ASSERT_TRUE(domain.Watched());
  for (uint32_t i = 1; i <= 40; ++i) domain.AddParticipant(MakeGuid(i));
  guitest::Pump();
  OpenPage(46);
  View()->Scroll(0, 40);
  EXPECT_EQ(View()->GetViewStart().y, 40);
}

// Endpoints born of their descriptions reach an open domain page and an open
// topic page on one middleware thread while another thread holds the entity
// lock and announces a writer through discovery: neither waits for the
// other, and both pages end with every endpoint.
TEST_F(DomainStatusPanelTest, DescriptionsAndDiscoveryOnTwoThreadsNeverWaitForEachOther) {
  TestDomain domain(47);
  ASSERT_TRUE(domain.Watched());
  Monitor& monitor = wxGetApp().GetMonitor();
  const Guid p = MakeGuid(7);
  domain.AddParticipant(p, "name=talker;namespace=/demo;");
  DispatchGate gate;
  monitor.Subscribe(&gate);  // before the pages: called first
  OpenPage(47);
  auto* topicPage = new TopicStatusPanel(m_frame, wxID_ANY, 47, "Chatter", "demo::Msg");
  guitest::Pump();

  const Endpoint w1{MakeGuid(7, UserWriterId(1)), "Chatter", "demo::Msg", {}};
  const Endpoint r1{MakeGuid(7, UserReaderId(2)), "Chatter", "demo::Msg", {}};
  const Endpoint w2{MakeGuid(7, UserWriterId(3)), "Chatter", "demo::Msg", {}};
  {
    Watchdog watchdog("a description's dispatch and a discovery under the entity lock wait for each other",
                      std::chrono::seconds(60));
    std::atomic<bool> announced{false};
    std::thread other([&] {
      gate.WaitForTheFirstDispatch();
      EntityReadLock lock = monitor.LockEntities();
      gate.TheLockIsHeld();
      domain.AddWriterOnThisThread(w2);
      announced = true;
    });
    domain.SetOverlapped(true);
    domain.DescribeWriter(w1, "meta", dds_DataWriterQos{});
    domain.DescribeReader(r1, "meta", dds_DataReaderQos{});
    // The GUI thread reads the registry meanwhile, as the window does.
    while (!announced || !guitest::MiddlewareWorker::Instance().Idle()) {
      guitest::Pump();
      std::this_thread::yield();
    }
    other.join();
    watchdog.Done();
  }
  domain.SetOverlapped(false);
  monitor.Unsubscribe(&gate);
  // Discovery confirms the described endpoints; the pages then drain.
  domain.AddWriter(w1);
  domain.AddReader(r1);
  guitest::DrainAll(*m_page);
  guitest::DrainAll(*topicPage);
  for (const Endpoint* e : {&w1, &r1, &w2}) EXPECT_TRUE(m_page->HasEntry(e->guid)) << GuidToStr(e->guid);
  EXPECT_EQ(EndpointRows(topicPage), 3);
}

// Entities that come back, or that discovery confirms after their
// description made them, end on the domain and topic pages as pages opened
// afterwards show them.
TEST_F(DomainStatusPanelTest, EntitiesThatComeBackEndAsFreshPagesShowThem) {
  struct Case {
    const char* name;
    std::function<void(TestDomain&, const Guid& participant, const Endpoint& writer)> sequence;
  };
  auto drain = [this](TopicStatusPanel* topicPage) {
    guitest::DrainAll(*m_page);
    guitest::DrainAll(*topicPage);
  };
  TopicStatusPanel* topicPage = nullptr;
  const Case cases[] = {
      {"a writer disposed, drained, back",
       [&](TestDomain& d, const Guid&, const Endpoint& w) {
         d.AddWriter(w);
         drain(topicPage);
         d.DisposeWriter(w);
         drain(topicPage);
         d.AddWriter(w);
       }},
      {"a writer described first, then discovered",
       [&](TestDomain& d, const Guid&, const Endpoint& w) {
         d.DescribeWriter(w, "meta", dds_DataWriterQos{});
         drain(topicPage);
         d.AddWriter(w);
       }},
      {"a participant disposed with its writer, drained, both back",
       [&](TestDomain& d, const Guid& p, const Endpoint& w) {
         d.AddWriter(w);
         drain(topicPage);
         d.DisposeWriter(w);
         d.DisposeParticipant(p);
         drain(topicPage);
         d.AddParticipant(p, "name=talker;namespace=/demo;");
         d.AddWriter(w);
       }},
  };
  TestDomain domain(48);
  ASSERT_TRUE(domain.Watched());
  OpenPage(48);
  uint32_t peer = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    const Guid p = MakeGuid(peer);
    const std::string topic = "Chatter" + std::to_string(peer);
    const Endpoint w{MakeGuid(peer, UserWriterId(1)), topic, "demo::Msg", {}};
    domain.AddParticipant(p, "name=talker;namespace=/demo;");
    topicPage = new TopicStatusPanel(m_frame, wxID_ANY, 48, topic, "demo::Msg");
    drain(topicPage);
    c.sequence(domain, p, w);
    drain(topicPage);

    auto* freshDomain = new DomainStatusPanel(m_frame, wxID_ANY, 48);
    auto* freshTopic = new TopicStatusPanel(m_frame, wxID_ANY, 48, topic, "demo::Msg");
    for (const Guid& g : {p, w.guid}) {
      EXPECT_TRUE(freshDomain->HasEntry(g)) << GuidToStr(g);
      EXPECT_EQ(m_page->HasEntry(g), freshDomain->HasEntry(g)) << GuidToStr(g);
    }
    const std::string key = GenerateTopicKey(topic, "demo::Msg");
    EXPECT_EQ(m_page->GetTopicEndpointCount(key), freshDomain->GetTopicEndpointCount(key));
    EXPECT_EQ(EndpointRows(freshTopic), 1);
    EXPECT_EQ(EndpointRows(topicPage), EndpointRows(freshTopic));
    for (wxWindow* page : std::initializer_list<wxWindow*>{freshDomain, freshTopic, topicPage}) page->Destroy();
    guitest::Pump();
  }
}
