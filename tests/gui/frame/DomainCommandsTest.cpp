// Domain pages and the commands around them, in a started application:
// "New Domain", opening a domain page from the trees, the domain menu's
// "Remove", the closing of domain pages by a rebuild, and the export
// command's file name handling.
#include "FrameProbe.h"
#include "FrameTestSupport.h"
#include "PopupMenuTestSupport.h"

#include "AppTestHarness.h"
#include "DomainStatusPanel.h"
#include "Monitor.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace frametest;

namespace {

// Each test gets a new shown frame, plus helpers that drive it with synthetic events and read back
// its notebook, watched domains and pages.
class DomainCommandsTest : public ::testing::Test {
protected:
  // Show, Raise and Pump put the frame on screen and run its pending events before any command or
  // pop-up menu is sent.
  void SetUp() override {
    m_frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
    m_frame->Show();
    m_frame->Raise();
    Pump();
  }
  void TearDown() override {
    // Unwatches, through the application, every domain a test left watched, so no domain carries
    // over to the next test; the frame is destroyed after that.
    for (int id : Monitor::GetInstance().GetWatchedDomainIdList()) guitest::App().RemoveWatchedDomain(id);
    m_frame->Destroy();
    Pump();
  }

  // Sends the menu command synchronously to the frame's own handler, as a menu or tool click
  // would; any dialog it opens is answered by the wxTEST_DIALOG that wraps the call.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(event);
  }

  // Raises the item activation event for one tree item; the tests use it to open pages without a
  // real double click.
  void Activate(wxTreeCtrl* tree, const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
    tree->GetEventHandler()->ProcessEvent(event);
  }

  // Tab labels in notebook order; in these tests index 0 is always the "New Start" page.
  std::vector<std::string> TabTexts() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < m_frame->m_entityNotebook->GetPageCount(); ++i) {
      out.push_back(m_frame->m_entityNotebook->GetPageText(i).utf8_string());
    }
    return out;
  }
  // Returns an empty string when no page is selected, because GetSelection is then negative.
  std::string SelectedTab() const {
    const int selection = m_frame->m_entityNotebook->GetSelection();
    return selection < 0 ? std::string() : m_frame->m_entityNotebook->GetPageText(selection).utf8_string();
  }
  // Finds a domain page by the domain id it holds, not by tab position; nullptr if no page has
  // that id.
  DomainStatusPanel* DomainPage(int domainId) const {
    for (size_t i = 0; i < m_frame->m_entityNotebook->GetPageCount(); ++i) {
      auto* page = dynamic_cast<DomainStatusPanel*>(m_frame->m_entityNotebook->GetPage(i));
      if (page && page->GetDomainId() == domainId) return page;
    }
    return nullptr;
  }

  // Created in SetUp; TearDown releases it with Destroy, not delete.
  FrameProbe* m_frame = nullptr;
};

// Types a value into the domain id dialog and answers it.
class EnterDomainId : public wxExpectModalBase<wxTextEntryDialog> {
public:
  // The dialog gets value typed in, and answer becomes its modal result, for example wxID_OK or
  // wxID_CANCEL; the mutable fields carry what the const OnInvoked saw back to the test.
  EnterDomainId(const char* value, int answer) : m_value(value), m_answer(answer) {}
  mutable wxString caption;
  mutable bool messageShown = false;
  mutable bool digitsOnly = false;

protected:
  // Records the title and the dialog's contents before typing the value, so the test can check how
  // the dialog was built.
  int OnInvoked(wxTextEntryDialog* dialog) const override {
    caption = dialog->GetTitle();
    Inspect(dialog);
    dialog->SetValue(m_value);
    return m_answer;
  }

private:
  // Walks every child window recursively; messageShown latches once any static text has the
  // prompt, and digitsOnly takes its value from the last text control found.
  void Inspect(wxWindow* window) const {
    if (auto* text = dynamic_cast<wxStaticText*>(window)) messageShown |= text->GetLabel() == "Enter the domain id";
    if (auto* entry = dynamic_cast<wxTextCtrl*>(window)) {
      const auto* validator = dynamic_cast<const wxTextValidator*>(entry->GetValidator());
      digitsOnly = validator && validator->HasFlag(wxFILTER_DIGITS);
    }
    for (wxWindow* child : window->GetChildren()) Inspect(child);
  }

  const char* m_value;
  int m_answer;
};

// Reads a message box's texts and answers it.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog> {
public:
  // The answer is returned as the box's result; the mutable fields hold its message, caption and
  // style for the checks after wxTEST_DIALOG.
  explicit AnswerMessage(int answer) : m_answer(answer) {}
  mutable wxString message, caption;
  mutable long style = 0;

protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    message = dialog->GetMessage();
    caption = dialog->GetCaption();
    style = dialog->GetMessageDialogStyle();
    return m_answer;
  }

private:
  int m_answer;
};

// The ids the Monitor singleton currently watches, compared as a whole list in the tests.
std::vector<int> Watched() { return Monitor::GetInstance().GetWatchedDomainIdList(); }

}  // namespace

TEST_F(DomainCommandsTest, NewDomainWatchesOpensItsPageAndRebuildsTheTrees) {
  // Entering 7 watches domain 7, opens its page and shows it in the trees.
  {
    // The dialog must show the prompt, allow digits only and carry the application's caption.
    EnterDomainId enter("7", wxID_OK);
    wxTEST_DIALOG(Command(ID_NEW_DOMAIN_TOOL), enter);
    EXPECT_TRUE(enter.messageShown);
    EXPECT_TRUE(enter.digitsOnly);
    EXPECT_EQ(enter.caption, "VaduzEDI Monitor");
  }
  // One OK with "7" must watch the domain, open and select its page, and add a "domain 7" node to
  // both domain-keyed trees.
  EXPECT_EQ(Watched(), std::vector<int>{7});
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[7]"}));
  EXPECT_EQ(SelectedTab(), "Domain[7]");
  ASSERT_NE(DomainPage(7), nullptr);
  EXPECT_EQ(DomainPage(7)->GetName(), "Domain[7]");
  EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain), std::vector<std::string>{"domain 7"});
  EXPECT_EQ(Outline(m_frame->m_topicTree), std::vector<std::string>{"domain 7"});

  // 7 again selects the page it has.
  m_frame->m_entityNotebook->SetSelection(0);
  // An id that is already watched selects its existing page; no second tab opens and the domain is
  // not watched twice.
  wxTEST_DIALOG(Command(ID_NEW_DOMAIN_TOOL), EnterDomainId("7", wxID_OK));
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[7]"}));
  EXPECT_EQ(SelectedTab(), "Domain[7]");
  EXPECT_EQ(Watched(), std::vector<int>{7});

  // An empty value and Cancel do nothing.
  wxTEST_DIALOG(Command(ID_NEW_DOMAIN_TOOL), EnterDomainId("", wxID_OK));
  wxTEST_DIALOG(Command(ID_NEW_DOMAIN_TOOL), EnterDomainId("8", wxID_CANCEL));
  EXPECT_EQ(Watched(), std::vector<int>{7});
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[7]"}));
}

TEST_F(DomainCommandsTest, ADomainThatCannotBeWatchedIsReported) {
  // Each value is accepted in the dialog but cannot be watched; the frame must report an error and
  // leave no watch, tab or tree node behind.
  const char* const values[] = {"99999999999", "2147483648", "233"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    AnswerMessage failure(wxID_OK);
    // Two modal dialogs are expected in this order: the id entry, then the error box.
    wxTEST_DIALOG(Command(ID_NEW_DOMAIN_TOOL), EnterDomainId(value, wxID_OK), failure);
    EXPECT_EQ(failure.message, "Failed to watch the domain");
    EXPECT_EQ(failure.caption, "VaduzEDI Monitor");
    EXPECT_TRUE(failure.style & wxICON_ERROR);
    EXPECT_TRUE(Watched().empty());
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"New Start"});
    EXPECT_TRUE(Outline(m_frame->m_entityTreeByDomain).empty());
  }
}

// Activating the domain node in either tree opens and selects the same single Domain[12] page.
TEST_F(DomainCommandsTest, DomainNodesOfBothTreesOpenOneDomainPage) {
  guitest::TestDomain domain(12);
  ASSERT_TRUE(domain.Watched());
  const Guid participant = guitest::MakeGuid(3);
  domain.AddParticipant(participant, "name=talker;namespace=/demo;");
  domain.AddWriter({guitest::MakeGuid(3, guitest::UserWriterId(1)), "Chatter", "demo::Msg", {}});
  Monitor& monitor = Monitor::GetInstance();
  // Feeds the frame the monitor's current registry so its trees show domain 12 with the one
  // participant and writer added above.
  m_frame->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());

  wxTreeCtrl* byDomain = m_frame->m_entityTreeByDomain;
  const wxTreeItemId domainNode = Children(byDomain, byDomain->GetRootItem())[0];
  const wxTreeItemId participantNode = Children(byDomain, domainNode)[0];
  wxTreeCtrl* topics = m_frame->m_topicTree;
  const wxTreeItemId topicDomainNode = Children(topics, topics->GetRootItem())[0];

  Activate(byDomain, domainNode);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[12]"}));
  // The start page is selected first, so the later SelectedTab check proves that activation
  // reselected the domain page.
  m_frame->m_entityNotebook->SetSelection(0);
  Activate(topics, topicDomainNode);
  Activate(byDomain, domainNode);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[12]"}));
  EXPECT_EQ(SelectedTab(), "Domain[12]");

  // An address node of the by-IP tree has no item data: nothing happens.
  wxTreeCtrl* byIp = m_frame->m_entityTreeByIp;
  // The top-level children of the by-IP tree are address nodes.
  Activate(byIp, Children(byIp, byIp->GetRootItem())[0]);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[12]"}));

  // The context menu is offered on domain nodes only.
  guitest::DismissWhenMenuOpens(byDomain);
  wxTreeEvent onParticipant(wxEVT_TREE_ITEM_MENU, byDomain, participantNode);
  byDomain->GetEventHandler()->ProcessEvent(onParticipant);
  EXPECT_FALSE(guitest::MenuHookRan());
}

TEST_F(DomainCommandsTest, ParticipantAndTopicNodesOpenTheirPagesOnce) {
  guitest::TestDomain domain(13);
  ASSERT_TRUE(domain.Watched());
  domain.AddParticipant(guitest::MakeGuid(4), "name=talker;namespace=/demo;");
  domain.AddWriter({guitest::MakeGuid(4, guitest::UserWriterId(1)), "Chatter", "demo::Msg", {}});
  domain.AddWriter({guitest::MakeGuid(4, guitest::UserWriterId(2)), "Chatter", "demo::Other", {}});
  Monitor& monitor = Monitor::GetInstance();
  m_frame->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());

  wxTreeCtrl* byDomain = m_frame->m_entityTreeByDomain;
  const wxTreeItemId participantNode = Children(byDomain, Children(byDomain, byDomain->GetRootItem())[0])[0];
  Activate(byDomain, participantNode);
  // A second activation of the same participant must not add a second tab.
  Activate(byDomain, participantNode);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Participant[/demo/talker]"}));

  // Two types of one topic name: two pages, each opened once.
  wxTreeCtrl* topics = m_frame->m_topicTree;
  // The topic nodes lie under the topic tree's domain node; one topic name with two types gives
  // two nodes.
  const std::vector<wxTreeItemId> topicNodes = Children(topics, Children(topics, topics->GetRootItem())[0]);
  ASSERT_EQ(topicNodes.size(), 2u);
  Activate(topics, topicNodes[0]);
  Activate(topics, topicNodes[1]);
  m_frame->m_entityNotebook->SetSelection(0);
  // Reactivating the first topic selects its existing page rather than opening a third topic tab.
  Activate(topics, topicNodes[0]);
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Participant[/demo/talker]",
                                                  "13/Chatter [ demo::Msg ]", "13/Chatter [ demo::Other ]"}));
  EXPECT_EQ(SelectedTab(), "13/Chatter [ demo::Msg ]");

  // A participant that has left the registry opens nothing.
  ASSERT_TRUE(monitor.StopMonitoring(13));
  m_frame->m_entityNotebook->SetSelection(0);
  Activate(byDomain, participantNode);
  EXPECT_EQ(SelectedTab(), "New Start");
}

TEST_F(DomainCommandsTest, RemoveFromTheDomainMenuStopsWatchingAndClosesThePage) {
  guitest::TestDomain kept(21);
  guitest::TestDomain removed(22);
  ASSERT_TRUE(kept.Watched() && removed.Watched());
  m_frame->ShowDomainPage(21);
  m_frame->ShowDomainPage(22);
  // The weak reference clears when the page window is destroyed, so the test can observe the
  // deferred destruction.
  const wxWeakRef<wxWindow> page22 = DomainPage(22);
  // The application's own frame is rebuilt by the removal; this frame
  // shows the same watched domains.
  Monitor& monitor = Monitor::GetInstance();
  m_frame->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
  wxTreeCtrl* byDomain = m_frame->m_entityTreeByDomain;
  const auto domainNodes = Children(byDomain, byDomain->GetRootItem());
  ASSERT_EQ(domainNodes.size(), 2u);
  ASSERT_EQ(byDomain->GetItemText(domainNodes[1]), "domain 22");

  // The hook picks wxID_REMOVE when the context menu for domain 22's node opens.
  guitest::ChooseWhenMenuOpens(byDomain, wxID_REMOVE);
  wxTreeEvent menuEvent(wxEVT_TREE_ITEM_MENU, byDomain, domainNodes[1]);
  byDomain->GetEventHandler()->ProcessEvent(menuEvent);
  ASSERT_TRUE(guitest::MenuHookRan()) << "the domain menu did not open";
  // Runs any work queued by the menu choice before the watch list is checked.
  Pump();
  EXPECT_EQ(Watched(), std::vector<int>{21});

  // The removal rebuilt the application's frame; a rebuild of this one
  // closes the page of the domain that is no longer watched.
  m_frame->SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[21]"}));
  EXPECT_EQ(Outline(byDomain), std::vector<std::string>{"domain 21"});
  // Page destruction is deferred, so the test waits for the weak reference to clear instead of
  // checking it at once.
  EXPECT_TRUE(PumpUntil([&] { return !page22; }));
}

TEST_F(DomainCommandsTest, RebuildClosesDomainPagesOfDomainsNoLongerWatched) {
  // ShowDomainPage opens pages for ids that are not watched; the rebuild below decides which of
  // them stay.
  for (int id : {31, 32, 33}) m_frame->ShowDomainPage(id);
  std::vector<wxWeakRef<wxWindow>> pages;
  for (int id : {31, 32, 33}) pages.emplace_back(DomainPage(id));
  ASSERT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[31]", "Domain[32]", "Domain[33]"}));

  // Only domain 32 stays in the domain list, with no entities.
  m_frame->SetEntityList({32}, {});
  // Out of the notebook at once, destroyed once the loop is idle.
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[32]"}));
  // Both closed pages are out of the notebook but still alive right after the rebuild.
  EXPECT_TRUE(pages[0] && pages[2]);
  EXPECT_TRUE(PumpUntil([&] { return !pages[0] && !pages[2]; }));
  EXPECT_TRUE(pages[1]);

  // An empty domain list closes every domain page; the start page stays.
  m_frame->SetEntityList({}, {});
  EXPECT_EQ(TabTexts(), std::vector<std::string>{"New Start"});
  EXPECT_TRUE(PumpUntil([&] { return !pages[1]; }));
}

TEST_F(DomainCommandsTest, APageClosedByARebuildOutlivesItsOwnRunningHandler) {
  m_frame->ShowDomainPage(41);
  DomainStatusPanel* page = DomainPage(41);
  ASSERT_NE(page, nullptr);
  // Work of the page itself that leads to a rebuild (queued work runs in
  // the page's modal loops and pop-up menus as well) and then reads the
  // page: with the page destroyed at once this reads freed memory.
  int domainSeen = -1;
  bool ran = false;
  // CallAfter queues the lambda on the page's own handler, so the rebuild runs while code of that
  // same page is executing.
  page->CallAfter([this, page, &domainSeen, &ran] {
    m_frame->SetEntityList({}, {});
    domainSeen = page->GetDomainId();
    ran = true;
  });
  // The lambda reads the page after the rebuild has closed it; getting 41 shows the page was still
  // alive at that point.
  ASSERT_TRUE(PumpUntil([&] { return ran; }));
  EXPECT_EQ(domainSeen, 41);
  EXPECT_EQ(TabTexts(), std::vector<std::string>{"New Start"});
}

TEST_F(DomainCommandsTest, TabMenuAfterARebuildClosedAPageToTheLeftClosesTheClickedPage) {
  for (int id : {51, 52, 53}) m_frame->ShowDomainPage(id);
  ASSERT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[51]", "Domain[52]", "Domain[53]"}));
  // The hook runs the rebuild when the tab menu opens, before Close is chosen, so Domain[51] goes
  // and the clicked page moves from index 2 to 1; Close must still reach Domain[52].
  guitest::ChooseWhenMenuOpens(m_frame->m_entityNotebook, wxID_CLOSE,
                               [this] { m_frame->SetEntityList({52, 53}, {}); });
  wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, ID_ENTITY_NOTEBOOK);
  // Index 2 among the four tabs present when the click happens.
  event.SetSelection(2);  // Domain[52]
  event.SetEventObject(m_frame->m_entityNotebook);
  m_frame->m_entityNotebook->GetEventHandler()->ProcessEvent(event);
  ASSERT_TRUE(guitest::MenuHookRan());
  Pump();
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"New Start", "Domain[53]"}));
}

namespace {

// Adds a temporary directory per test for export files; TearDown removes it.
class ExportTest : public DomainCommandsTest {
protected:
  void SetUp() override {
    DomainCommandsTest::SetUp();
    // mkdtemp fills in the XXXXXX of the buffer in place and creates the directory; it returns
    // nullptr on failure.
    char pattern[] = "/tmp/vaduzedi-export.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // Removes the directory and everything exported into it before the base TearDown destroys the
    // frame.
    std::system(("rm -rf '" + m_dir + "'").c_str());
    DomainCommandsTest::TearDown();
  }
  // Builds a path inside the test's directory.
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  // Returns the whole file as bytes; if the file is missing the stream fails and the result is
  // empty.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Writes text in binary mode, replacing any existing content.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  std::string m_dir;
};

// Chooses a path in the save dialog, after checking how it was set up.
class ChoosePath : public wxExpectModalBase<wxFileDialog> {
public:
  // Sets the path to choose and the dialog's result, which is OK by default.
  explicit ChoosePath(const std::string& path, int answer = wxID_OK) : m_path(path), m_answer(answer) {}

protected:
  // Fails the test unless the dialog is a save dialog with an overwrite prompt and the csv filter,
  // then sets the chosen path.
  int OnInvoked(wxFileDialog* dialog) const override {
    EXPECT_EQ(dialog->GetMessage(), "Export entities as file");
    EXPECT_EQ(dialog->GetWildcard(), "csv files|*.csv");
    EXPECT_EQ(dialog->GetName(), "filedlg");
    EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
    EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
    SetFileDialogPath(dialog, m_path);
    return m_answer;
  }

private:
  std::string m_path;
  int m_answer;
};

// Only this prefix of the header line is checked; rfind(HEADER_START, 0) is 0 exactly when a file
// starts with it.
const char* const HEADER_START = "kind,Ip,PID,Domain ID,GUID Prefix,EntityId,";

}  // namespace

TEST_F(ExportTest, ChosenNameGetsCsvOnlyWithoutAnExtension) {
  const struct {
    const char* what;
    const char* chosen;
    const char* written;
  } cases[] = {
      {"no extension", "entities", "entities.csv"},
      {"csv", "list.csv", "list.csv"},
      {"another extension is kept", "entities.txt", "entities.txt"},
      {"non-ASCII name", "Entit\xC3\xA4ten", "Entit\xC3\xA4ten.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The save command opens the file dialog, which is answered with the chosen path inside the
    // test directory.
    wxTEST_DIALOG(Command(wxID_SAVE), ChoosePath(Path(c.chosen)));
    // If the expected file is missing, Read returns an empty string and rfind gives npos, so the
    // check fails.
    EXPECT_EQ(Read(Path(c.written)).rfind(HEADER_START, 0), 0u) << Path(c.written);
    // When ".csv" was appended, nothing may be written under the bare chosen name.
    if (std::string(c.chosen) != c.written) {
      EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Path(c.chosen))));
    }
  }

  // Cancel writes nothing.
  wxTEST_DIALOG(Command(wxID_SAVE), ChoosePath(Path("cancelled"), wxID_CANCEL));
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Path("cancelled.csv"))));
  EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Path("cancelled"))));
}

// The file dialog's own overwrite prompt only knows the name "old"; the frame appends ".csv" and
// must ask by itself before it replaces "old.csv".
TEST_F(ExportTest, AskedBeforeAnExistingFileIsReplacedWhenCsvIsAppended) {
  const struct {
    const char* what;
    int answer;
    bool replaced;
  } cases[] = {
      {"replace", wxID_YES, true},
      {"keep", wxID_NO, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The old file is rewritten for each case, so the "keep" case checks the original content.
    Write(Path("old.csv"), "precious\n");
    AnswerMessage question(c.answer);
    wxTEST_DIALOG(Command(wxID_SAVE), ChoosePath(Path("old")), question);
    // The question must name the appended file name, not the name chosen in the dialog.
    EXPECT_NE(question.message.Find("old.csv"), wxNOT_FOUND) << question.message;
    EXPECT_EQ(question.caption, "VaduzEDI Monitor");
    EXPECT_TRUE(question.style & wxYES_NO);
    // "No" is the default button, so pressing Enter keeps the file.
    EXPECT_TRUE(question.style & wxNO_DEFAULT);
    if (c.replaced) {
      EXPECT_EQ(Read(Path("old.csv")).rfind(HEADER_START, 0), 0u);
    } else {
      EXPECT_EQ(Read(Path("old.csv")), "precious\n");
    }
    // In both cases nothing is written under the bare name "old".
    EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(Path("old"))));
  }
}
