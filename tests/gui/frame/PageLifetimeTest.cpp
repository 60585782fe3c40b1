// Pages closed while one of their own handlers runs a nested event loop:
// they leave the notebook at once and are destroyed only after that handler
// has returned, whether a queued rebuild or the tab menu closes them; a
// topic page closed while its subscription dialog is open starts no capture
// when the dialog returns.
#include "FrameProbe.h"
#include "FrameTestSupport.h"
#include "PopupMenuTestSupport.h"

#include "AppTestHarness.h"
#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "DomainStatusPanel.h"
#include "TopicStatusPanel.h"
#include "TopicSubscriptionDialog.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace frametest;

namespace {

class PageLifetimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
    m_frame->Show();
    m_frame->Raise();
    Pump();
  }
  void TearDown() override {
    m_frame->Destroy();
    Pump();
  }

  std::vector<std::string> TabTexts() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < m_frame->m_entityNotebook->GetPageCount(); ++i) {
      out.push_back(m_frame->m_entityNotebook->GetPageText(i).utf8_string());
    }
    return out;
  }

  // The open page of type Page, or null.
  template <class Page>
  Page* OpenPage() const {
    for (size_t i = 0; i < m_frame->m_entityNotebook->GetPageCount(); ++i) {
      if (auto* p = dynamic_cast<Page*>(m_frame->m_entityNotebook->GetPage(i))) return p;
    }
    return nullptr;
  }

  FrameProbe* m_frame = nullptr;
};

// Counts the drain ticks of a frame (the timer events it gets) while it
// exists, and ends `loop` once `after` is true and `ticks` more have come.
class DrainTicksInside : public wxEvtHandler {
public:
  DrainTicksInside(wxWindow* frame, wxEventLoopBase& loop, const bool& after, int ticks)
      : m_frame(frame), m_loop(loop), m_after(after), m_left(ticks) {
    m_frame->Bind(wxEVT_TIMER, &DrainTicksInside::OnTimer, this);
  }
  ~DrainTicksInside() override { m_frame->Unbind(wxEVT_TIMER, &DrainTicksInside::OnTimer, this); }
  bool Done() const { return m_left <= 0; }

private:
  void OnTimer(wxTimerEvent& event) {
    if (m_after && m_left > 0 && --m_left == 0) m_loop.ScheduleExit();
    event.Skip();  // the frame's own handler runs the tick
  }
  wxWindow* m_frame;
  wxEventLoopBase& m_loop;
  const bool& m_after;
  int m_left;
};

// Runs a nested event loop with `queued` queued to run inside it, until
// `queued` has run and the frame's drain timer has then ticked three times
// inside the loop, as it would under a modal dialog or a pop-up menu that
// stays open.
void RunNestedLoop(wxWindow* frame, wxEvtHandler* owner, const std::function<void()>& queued) {
  wxEventLoop loop;
  bool ran = false;
  DrainTicksInside ticks(frame, loop, ran, 3);
  owner->CallAfter([&] {
    queued();
    ran = true;
  });
  // Only a safeguard: a loop whose ticks never come ends and fails.
  wxTimer guard;
  guard.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
  guard.StartOnce(60000);
  loop.Run();
  EXPECT_TRUE(ran) << "the queued work did not run inside the loop";
  EXPECT_TRUE(ticks.Done()) << "the drain did not tick inside the loop";
}

// The ways a page is closed while work queued in a nested loop runs.
struct Closer {
  const char* what;
  std::function<void(FrameProbe*, wxWindow*)> close;
};

const Closer kClosers[] = {
    {"a rebuild that drops the domain", [](FrameProbe* frame, wxWindow*) { frame->SetEntityList({}, {}); }},
    {"the tab menu's Close Tab",
     [](FrameProbe* frame, wxWindow* page) {
       const int index = frame->m_entityNotebook->GetPageIndex(page);
       guitest::ChooseWhenMenuOpens(frame->m_entityNotebook, wxID_CLOSE);
       wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, ID_ENTITY_NOTEBOOK);
       event.SetSelection(index);
       event.SetEventObject(frame->m_entityNotebook);
       frame->m_entityNotebook->GetEventHandler()->ProcessEvent(event);
       EXPECT_TRUE(guitest::MenuHookRan()) << "the tab menu did not open";
     }},
};

// Answers the subscription dialog OK after `whileOpen` has run inside a
// nested loop of its own, as the dialog's modal loop runs queued work.
class SubscribeAfter : public wxExpectModalBase<TopicSubscriptionDialog> {
public:
  SubscribeAfter(wxWindow* frame, std::function<void()> whileOpen) : m_frame(frame), m_whileOpen(std::move(whileOpen)) {}

protected:
  int OnInvoked(TopicSubscriptionDialog* dialog) const override {
    RunNestedLoop(m_frame, dialog, m_whileOpen);
    return wxID_OK;
  }

private:
  wxWindow* m_frame;
  std::function<void()> m_whileOpen;
};

void ClickSubscribe(TopicStatusPanel* page) {
  wxCommandEvent click(wxEVT_BUTTON, TopicStatusPanelBase::ID_BTN_SUBSCRIBE);
  click.SetEventObject(page);
  page->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

TEST_F(PageLifetimeTest, APageClosedUnderItsOwnNestedLoopIsDestroyedAfterTheHandlerReturns) {
  for (const auto& c : kClosers) {
    SCOPED_TRACE(c.what);
    m_frame->ShowDomainPage(44);
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[44]"}));
    DomainStatusPanel* page = OpenPage<DomainStatusPanel>();
    ASSERT_NE(page, nullptr);
    const wxWeakRef<wxWindow> alive(page);

    // A handler of the page that runs a nested loop (as a modal dialog or a
    // pop-up menu of the page does), inside which its page is closed; then
    // it reads its page again.
    bool closedInside = false;
    bool aliveAfterLoop = false;
    int domainSeen = -1;
    bool ran = false;
    page->CallAfter([&, page] {
      RunNestedLoop(m_frame, page, [&, page] {
        c.close(m_frame, page);
        closedInside = m_frame->m_entityNotebook->GetPageIndex(page) == wxNOT_FOUND;
      });
      aliveAfterLoop = alive.get() != nullptr;
      domainSeen = page->GetDomainId();  // freed memory if the page went inside the loop
      ran = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return ran; }));
    EXPECT_TRUE(closedInside);
    EXPECT_TRUE(aliveAfterLoop);
    EXPECT_EQ(domainSeen, 44);
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"New Start"});
    // Once the handler has returned, the drain destroys the page.
    EXPECT_TRUE(PumpUntil([&] { return !alive; }));
  }
}

// The operator asks a topic page for a capture; while its dialog is open the
// page is closed. Answered OK, the dialog then starts nothing: the capture
// would belong to a page no one sees. A page left open starts its capture.
TEST_F(PageLifetimeTest, ATopicPageClosedWhileItsSubscriptionDialogIsOpenStartsNoCapture) {
  const char* const topic = "LifetimeTopic";
  const char* const type = "captest::Keyless";
  guitest::TestDomain domain(45);
  ASSERT_TRUE(domain.Watched());
  domain.AddParticipant(guitest::MakeGuid(1));
  const guitest::Endpoint writer{guitest::MakeGuid(1, guitest::UserWriterId(1)), topic, type, {}};
  domain.AddWriter(writer);
  domain.DescribeWriter(writer, captest_support::MetaOf(captest_Keyless_desc), dds_DataWriterQos{});
  Pump();

  struct Case {
    const char* what;
    const Closer* closer;  // null: the page stays open
  };
  const Case cases[] = {{"left open", nullptr}, {kClosers[0].what, &kClosers[0]}, {kClosers[1].what, &kClosers[1]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(wxGetApp().GetStorageIdList().empty());
    m_frame->ShowTopicPage(45, topic, type);
    TopicStatusPanel* page = OpenPage<TopicStatusPanel>();
    ASSERT_NE(page, nullptr);
    const wxWeakRef<wxWindow> alive(page);

    bool closedInside = false;
    SubscribeAfter answer(m_frame, [&, page] {
      if (c.closer == nullptr) return;
      c.closer->close(m_frame, page);
      closedInside = m_frame->IsPageClosed(page) && m_frame->m_entityNotebook->GetPageIndex(page) == wxNOT_FOUND;
    });
    wxTEST_DIALOG(ClickSubscribe(page), answer);
    // The page outlived its dialog: the handler went on with it.
    ASSERT_TRUE(alive);

    if (c.closer == nullptr) {
      EXPECT_EQ(wxGetApp().GetStorageIdList().size(), 1u);
      EXPECT_FALSE(m_frame->IsPageClosed(page));
      m_frame->ClosePage(page);
    } else {
      EXPECT_TRUE(closedInside);
    }
    // The drain destroys the closed page; nothing started meanwhile.
    EXPECT_TRUE(PumpUntil([&] { return !alive; }));
    while (m_frame->DrainTick()) {
    }
    if (c.closer != nullptr) {
      EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
    }
    for (const CaptureStorageId& id : wxGetApp().GetStorageIdList()) wxGetApp().StopCapture(id);
  }
}
