// The page notebook's tab menu, the visibility menu and the settings
// command of the main frame, driven as the operator drives them: events of
// the controls, the real pop-up menus answered from inside their own loops,
// modal dialogs through the toolkit's test hooks.
#include "FrameProbe.h"
#include "FrameTestSupport.h"
#include "PopupMenuTestSupport.h"

#include "ConfigDialog.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace frametest;

namespace {

// Creates a fresh frame for each test. The app-wide settings the tests change are saved in SetUp
// and put back in TearDown, so one test's flags do not carry into the next.
class PagesAndCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VaduzEdiMonitorApp& app = wxGetApp();
    // These settings belong to the app, not the frame, so they outlive the frame and are saved
    // before it exists.
    m_savedBuiltin = app.IsBuiltinEntitiesShown();
    m_savedDisposed = app.IsDisposedEntitiesShown();
    m_savedFilter = app.GetTimeBasedFilter();
    m_frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
    m_frame->Show();
    m_frame->Raise();
    // Pumping lets the new frame show and lay out before a test drives it.
    Pump();
  }
  void TearDown() override {
    VaduzEdiMonitorApp& app = wxGetApp();
    app.SetBuiltinEntitiesShown(m_savedBuiltin);
    app.SetDisposedEntitiesShown(m_savedDisposed);
    app.SetTimeBasedFilter(m_savedFilter);
    // Destroy only schedules deletion; the pump after it lets the deletion happen before the next
    // test.
    m_frame->Destroy();
    Pump();
  }

  // Adds plain pages after the start page; the tab menu treats every page
  // alike.
  std::vector<wxWeakRef<wxWindow>> AddPages(std::initializer_list<const char*> names) {
    // Weak references turn null when a page is destroyed; that is how the tests tell that a closed
    // page was really deleted.
    std::vector<wxWeakRef<wxWindow>> pages;
    for (const char* name : names) {
      auto* page = new wxPanel(m_frame->m_entityNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL, name);
      // false leaves the current selection alone, so the start page stays selected.
      m_frame->m_entityNotebook->AddPage(page, name, false);
      pages.emplace_back(page);
    }
    Pump();
    return pages;
  }

  std::vector<std::string> TabTexts() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < m_frame->m_entityNotebook->GetPageCount(); ++i) {
      out.push_back(m_frame->m_entityNotebook->GetPageText(i).utf8_string());
    }
    return out;
  }

  // A right click on the tab of page `index`, as the notebook reports it.
  void RightClickTab(int index) {
    // Builds the event the notebook sends for a right click on a tab. An index that names no tab
    // is passed on unchanged, which the right-click-beside-the-tabs test relies on.
    wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, ID_ENTITY_NOTEBOOK);
    event.SetSelection(index);
    event.SetEventObject(m_frame->m_entityNotebook);
    m_frame->m_entityNotebook->GetEventHandler()->ProcessEvent(event);
  }

  // Handles a menu command synchronously, so any pop-up menu or dialog it opens has already been
  // answered when this returns.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(event);
  }

  FrameProbe* m_frame = nullptr;
  bool m_savedBuiltin = true;
  bool m_savedDisposed = true;
  // These defaults hold only until SetUp overwrites them with the app's current values.
  std::chrono::milliseconds m_savedFilter{100};
};

// The answer to a menu: the item chosen, or none when it is dismissed.
using Answer = std::optional<int>;
// An empty optional means the menu is closed without choosing an item.
const Answer DISMISS = std::nullopt;

// Answers the next pop-up menu of `window`, after `during` has run in it.
void AnswerWhenMenuOpens(wxWindow* window, Answer answer, std::function<void()> during = {}) {
  // A chosen item goes through the choose hook; no item goes through the dismiss hook. Either way
  // `during` runs while the menu is open.
  if (answer) {
    guitest::ChooseWhenMenuOpens(window, *answer, std::move(during));
  } else {
    guitest::DismissWhenMenuOpens(window, std::move(during));
  }
}

}  // namespace

// Page B is right-clicked at index 2. Queued work may close a page while the menu is open. The
// expected tabs show that the menu acts on B as it is when the item is chosen: after A closes, B
// has moved to index 1 and is still the one closed; if B itself closed, nothing else closes.
TEST_F(PagesAndCommandsTest, TabMenuClosesThePageThatWasClickedEvenWhenPagesCloseMeanwhile) {
  const struct {
    const char* what;
    const char* closedWhileOpen;  // by queued work while the menu is open
    Answer answer;
    std::vector<std::string> tabsAfter;
  } cases[] = {
      {"Close Tab", nullptr, wxID_CLOSE, {"New Start", "A", "C"}},
      {"Close Tab after a page on its left closed", "A", wxID_CLOSE, {"New Start", "C"}},
      {"Close Tab after the clicked page closed", "B", wxID_CLOSE, {"New Start", "A", "C"}},
      {"Close All Tab", nullptr, wxID_CLOSE_ALL, {}},
      {"Close All Tab after the clicked page closed", "B", wxID_CLOSE_ALL, {"New Start", "A", "C"}},
      {"dismissed", nullptr, DISMISS, {"New Start", "A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set of pages after the start page (which only the first
    // "Close All Tab" case closes for good).
    while (m_frame->m_entityNotebook->GetPageCount() > 1) m_frame->m_entityNotebook->DeletePage(1);
    // Only after the plain "Close All Tab" case is the notebook empty; a panel titled "New Start"
    // is then added back.
    if (m_frame->m_entityNotebook->GetPageCount() == 0) {
      auto* start = new wxPanel(m_frame->m_entityNotebook);
      m_frame->m_entityNotebook->AddPage(start, "New Start", true);
    }
    const auto pages = AddPages({"A", "B", "C"});
    ASSERT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "A", "B", "C"}));

    std::function<void()> during;
    if (c.closedWhileOpen) {
      // Only "A" and "B" occur, so the first letter picks page 0 or page 1.
      const wxWeakRef<wxWindow> victim = pages[c.closedWhileOpen[0] == 'A' ? 0 : 1];
      during = [this, victim] { m_frame->ClosePage(victim.get()); };
    }
    AnswerWhenMenuOpens(m_frame->m_entityNotebook, c.answer, during);
    // The start page is index 0, so index 2 is B.
    RightClickTab(2);  // page B
    ASSERT_TRUE(guitest::MenuHookRan()) << "the tab menu did not open";
    Pump();
    EXPECT_EQ(TabTexts(), c.tabsAfter);
    // Closed pages are destroyed once the loop is idle.
    EXPECT_TRUE(PumpUntil([&] {
      for (size_t i = 0; i < pages.size(); ++i) {
        const bool listed = pages[i] && m_frame->m_entityNotebook->GetPageIndex(pages[i].get()) != wxNOT_FOUND;
        if (!listed && pages[i]) return false;
      }
      return true;
    }));
  }
}

TEST_F(PagesAndCommandsTest, CloseAllTabClosesOnlyTheTabGroupOfTheClickedTab) {
  const auto pages = AddPages({"A", "B", "C"});
  // Page index 3 (C) moves into its own tab group. Close All on A's tab must then close the start
  // page, A and B, but leave C.
  m_frame->m_entityNotebook->Split(3, wxRIGHT);  // C in a group of its own
  Pump();
  guitest::ChooseWhenMenuOpens(m_frame->m_entityNotebook, wxID_CLOSE_ALL);
  RightClickTab(1);  // A, in the first group
  ASSERT_TRUE(guitest::MenuHookRan());
  Pump();
  EXPECT_EQ(TabTexts(), std::vector<std::string>{"C"});
  EXPECT_TRUE(PumpUntil([&] { return !pages[0] && !pages[1]; }));
  EXPECT_TRUE(pages[2]);
}

TEST_F(PagesAndCommandsTest, ARightClickBesideTheTabsOpensNoMenu) {
  AddPages({"A"});
  // wxNOT_FOUND and 5 both name no tab; 5 lies beyond the two that exist.
  for (int index : {wxNOT_FOUND, 5}) {
    SCOPED_TRACE(index);
    // A menu that opens all the same is closed, not left open.
    guitest::DismissWhenMenuOpens(m_frame->m_entityNotebook);
    RightClickTab(index);
    EXPECT_FALSE(guitest::MenuHookRan());
  }
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "A"}));
}

// Each row sets the flags first, then answers the visibility menu; only a real change of a flag
// may rebuild the trees.
TEST_F(PagesAndCommandsTest, VisibilityMenuStoresBothChecksAndRebuildsOnlyOnAChange) {
  // The engine watches nothing: a rebuild from it empties the trees, which
  // shows whether one ran.
  auto p = Participant(MakeGuid(0x1), 0, {10, 0, 0, 1});
  const struct {
    const char* what;
    bool builtinBefore, disposedBefore;
    Answer answer;
    bool builtinAfter, disposedAfter;
    bool rebuilt;
  } cases[] = {
      {"toggle Show Disposed Entities", true, true, ID_SHOW_DISPOSED_ENTITIES, true, false, true},
      {"toggle Show Builtin Entities", true, false, ID_SHOW_BUILTIN_ENTITIES, false, false, true},
      {"show disposed again", false, false, ID_SHOW_DISPOSED_ENTITIES, false, true, true},
      {"dismissed", false, true, DISMISS, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VaduzEdiMonitorApp& app = wxGetApp();
    app.SetBuiltinEntitiesShown(c.builtinBefore);
    app.SetDisposedEntitiesShown(c.disposedBefore);
    // Fills the trees directly, so an empty tree afterwards can only come from a rebuild out of
    // the engine, which watches nothing.
    m_frame->SetEntityList({0}, {p});
    ASSERT_FALSE(Outline(m_frame->m_entityTreeByDomain).empty());

    AnswerWhenMenuOpens(m_frame, c.answer);
    Command(ID_ENTITY_TREE_TOOL);
    ASSERT_TRUE(guitest::MenuHookRan()) << "the visibility menu did not open";
    Pump();
    EXPECT_EQ(app.IsBuiltinEntitiesShown(), c.builtinAfter);
    EXPECT_EQ(app.IsDisposedEntitiesShown(), c.disposedAfter);
    EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain).empty(), c.rebuilt);
  }
}

namespace {

// Answers the settings dialog: checks what it was preset with, sets new
// values and closes it with `answer`.
class AnswerConfigDialog : public wxExpectModalBase<ConfigDialog> {
public:
  // Stores the values to enter and the button id to close the dialog with.
  AnswerConfigDialog(bool builtin, bool disposed, int filterMs, int answer)
      : m_builtin(builtin), m_disposed(disposed), m_filterMs(filterMs), m_answer(answer) {}

  // Mutable because OnInvoked is const; the test reads these after the dialog has closed, to check
  // what it was preset with.
  mutable bool presetBuiltin = false, presetDisposed = false;
  mutable long long presetFilterMs = -1;

protected:
  int OnInvoked(ConfigDialog* dialog) const override {
    presetBuiltin = dialog->IsBuiltinEntitiesShown();
    presetDisposed = dialog->IsDisposedEntitiesShown();
    presetFilterMs = dialog->GetTimeBasedFilter().count();
    dialog->SetBuiltinEntitiesShown(m_builtin);
    dialog->SetDisposedEntitiesShown(m_disposed);
    dialog->SetTimeBasedFilter(std::chrono::milliseconds(m_filterMs));
    return m_answer;
  }

private:
  bool m_builtin, m_disposed;
  int m_filterMs;
  int m_answer;
};

}  // namespace

// The app always starts at true, true, 100 ms. A changed flag is stored and rebuilds the trees; a
// changed filter alone is stored without a rebuild; Cancel stores nothing.
TEST_F(PagesAndCommandsTest, SettingsCommandStoresWhatTheDialogReturns) {
  auto p = Participant(MakeGuid(0x1), 0, {10, 0, 0, 1});
  const struct {
    const char* what;
    bool builtin, disposed;
    int filterMs;
    int answer;
    bool stored, rebuilt;
  } cases[] = {
      {"OK with a flag changed", true, false, 250, wxID_OK, true, true},
      {"OK with only the filter changed", true, true, 40, wxID_OK, true, false},
      {"Cancel", false, false, 900, wxID_CANCEL, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VaduzEdiMonitorApp& app = wxGetApp();
    app.SetBuiltinEntitiesShown(true);
    app.SetDisposedEntitiesShown(true);
    app.SetTimeBasedFilter(std::chrono::milliseconds(100));
    m_frame->SetEntityList({0}, {p});

    AnswerConfigDialog answer(c.builtin, c.disposed, c.filterMs, c.answer);
    wxTEST_DIALOG(Command(wxID_PREFERENCES), answer);
    EXPECT_TRUE(answer.presetBuiltin);
    EXPECT_TRUE(answer.presetDisposed);
    EXPECT_EQ(answer.presetFilterMs, 100);
    // When nothing is stored, each setting keeps the value it had before the dialog.
    EXPECT_EQ(app.IsBuiltinEntitiesShown(), c.stored ? c.builtin : true);
    EXPECT_EQ(app.IsDisposedEntitiesShown(), c.stored ? c.disposed : true);
    EXPECT_EQ(app.GetTimeBasedFilter().count(), c.stored ? c.filterMs : 100);
    EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain).empty(), c.rebuilt);
  }
}

// The case names show that the entry's topic, type and exclusive flag must match the writer's
// topic, type and ownership kind, while the domain and storage id are ignored.
TEST_F(PagesAndCommandsTest, CaptureEntryMatchesTopicTypeAndOwnership) {
  auto writer = Endpoint(MakeGuid(0x1), 0x102, "Square", "ShapeType");
  using Entry = std::tuple<std::string, std::string, int, bool, CaptureStorageId>;
  const struct {
    const char* what;
    Entry entry;
    dds_OwnershipQosPolicyKind writerOwnership;
    bool matches;
  } cases[] = {
      {"same topic, type, shared", Entry("Square", "ShapeType", 3, false, CaptureStorageId(7)),
       dds_SHARED_OWNERSHIP_QOS, true},
      {"domain and id play no part", Entry("Square", "ShapeType", 99, false, CaptureStorageId()),
       dds_SHARED_OWNERSHIP_QOS, true},
      {"exclusive both", Entry("Square", "ShapeType", 0, true, CaptureStorageId(1)), dds_EXCLUSIVE_OWNERSHIP_QOS,
       true},
      {"exclusive entry, shared writer", Entry("Square", "ShapeType", 0, true, CaptureStorageId(1)),
       dds_SHARED_OWNERSHIP_QOS, false},
      {"shared entry, exclusive writer", Entry("Square", "ShapeType", 0, false, CaptureStorageId(1)),
       dds_EXCLUSIVE_OWNERSHIP_QOS, false},
      {"other topic", Entry("Circle", "ShapeType", 0, false, CaptureStorageId(1)), dds_SHARED_OWNERSHIP_QOS, false},
      {"other type", Entry("Square", "Shape", 0, false, CaptureStorageId(1)), dds_SHARED_OWNERSHIP_QOS, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dds_PublicationBuiltinTopicData sedp;
    // The whole struct is zeroed so that only the ownership kind differs between cases.
    std::memset(&sedp, 0, sizeof sedp);
    sedp.ownership.kind = c.writerOwnership;
    writer->SetSedp(sedp);
    EXPECT_EQ(FrameProbe::CheckCaptureStorage(c.entry, *writer), c.matches);
  }
}
