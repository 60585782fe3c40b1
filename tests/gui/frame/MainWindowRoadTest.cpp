// The operator's road through the real program, against the sample
// publisher running as a process of its own on loopback: "New Domain" with
// the publisher's domain, the trees and the domain page fill from real
// discovery, and an export lists the publisher's participant, writers and
// readers. A screenshot of the window is left beside the test binary
// (main-window-live.png).
#include "AppTestHarness.h"
#include "FrameTestSupport.h"
#include "DomainStatusPanel.h"
#include "DrainTestSupport.h"
#include "GraphicalView.h"
#include "EndpointInfo.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/aui/auibook.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>
#include <wx/textdlg.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The domain the publisher process joins and the value typed into the "New Domain" dialog; the
// tree check below looks for "domain 171" and the page tab for "Domain[171]", so these must change
// with it.
constexpr int kDomain = 171;

// Keeps the sample publisher running as a child process for as long as the object lives: the
// constructor forks and execs it, and the destructor stops and reaps it.
class SamplePublisher {
public:
  explicit SamplePublisher(int domain) {
    const std::string domainText = std::to_string(domain);
    // fork returns 0 in the child, the child's pid in the parent and -1 on failure, which leaves
    // Started() false.
    m_pid = fork();
    if (m_pid == 0) {
      // In the child, execl replaces the process with the publisher. Its name and namespace make
      // up the label "Participant[/road/talker]" the trees are checked for. The argument list must
      // end with a null pointer.
      execl(VADUZEDI_SAMPLE_PUBLISHER, VADUZEDI_SAMPLE_PUBLISHER, "--domain", domainText.c_str(), "--name", "talker",
            "--namespace", "/road", "--rate", "10", static_cast<char*>(nullptr));
      // Reached only if execl failed; _exit ends the forked child without running the copied
      // parent's exit handlers.
      _exit(127);
    }
  }
  ~SamplePublisher() {
    // With no child (fork failed), there is nothing to stop.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Waiting until the child has ended reaps it, so it leaves no zombie process.
    waitpid(m_pid, &status, 0);
  }
  bool Started() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
};

// Depth-first walk that collects every tree control in visiting order; the test takes that order
// to be topic tree, tree by domain, tree by IP.
void FindTrees(wxWindow* window, std::vector<wxTreeCtrl*>& trees) {
  if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) trees.push_back(tree);
  for (wxWindow* child : window->GetChildren()) FindTrees(child, trees);
}

// Returns the first notebook met in a depth-first walk, or null when there is none.
wxAuiNotebook* FindNotebook(wxWindow* window) {
  if (auto* book = dynamic_cast<wxAuiNotebook*>(window)) return book;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* book = FindNotebook(child)) return book;
  }
  return nullptr;
}

// Gathers the text of every item below the root, at any depth, with an explicit stack instead of
// recursion. The root's own text is left out, and repeated labels collapse into one set entry.
std::set<std::string> Labels(wxTreeCtrl* tree) {
  std::set<std::string> out;
  std::vector<wxTreeItemId> todo{tree->GetRootItem()};
  while (!todo.empty()) {
    const wxTreeItemId item = todo.back();
    todo.pop_back();
    // The cookie carries the iteration position from GetFirstChild to each GetNextChild.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
      out.insert(tree->GetItemText(c).utf8_string());
      todo.push_back(c);
    }
  }
  return out;
}

// Handles the modal text dialog that wxTEST_DIALOG expects: it enters kDomain and closes the
// dialog with OK.
class EnterDomainId : public wxExpectModalBase<wxTextEntryDialog> {
protected:
  int OnInvoked(wxTextEntryDialog* dialog) const override {
    dialog->SetValue(std::to_string(kDomain));
    return wxID_OK;
  }
};

// Handles the modal file dialog: it sets the given path and closes the dialog with OK.
class ChoosePath : public wxExpectModalBase<wxFileDialog> {
public:
  explicit ChoosePath(const std::string& path) : m_path(path) {}

protected:
  int OnInvoked(wxFileDialog* dialog) const override {
    frametest::SetFileDialogPath(dialog, m_path);
    return wxID_OK;
  }

private:
  std::string m_path;
};

// Handles a menu command synchronously, as a menu or tool click would. Any modal dialog the
// handler opens must be answered by the expectation passed to wxTEST_DIALOG.
void Command(wxWindow* frame, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// Stages run in order, and each later stage needs what the stage before it found: the trees, then
// the monitor's records, then the domain page, the CSV export and the screenshot.
TEST(MainWindowRoad, NewDomainWithTheSamplePublisherFillsTreesAndDomainPageAndExportListsIt) {
  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  SamplePublisher publisher(kDomain);
  ASSERT_TRUE(publisher.Started());

  // "New Domain" as the operator enters it.
  wxTEST_DIALOG(Command(frame, ID_NEW_DOMAIN_TOOL), EnterDomainId());
  Monitor& monitor = Monitor::GetInstance();
  // The command must have added exactly this one domain to the watched list.
  ASSERT_EQ(monitor.GetWatchedDomainIdList(), std::vector<int>{kDomain});

  std::vector<wxTreeCtrl*> trees;
  FindTrees(frame, trees);
  // Exactly three tree controls are expected, and they are taken by the order FindTrees finds them
  // in.
  ASSERT_EQ(trees.size(), 3u);
  wxTreeCtrl* topicTree = trees[0];
  wxTreeCtrl* byDomain = trees[1];
  wxTreeCtrl* byIp = trees[2];
  const std::string participantLabel = "Participant[/road/talker](127.0.0.1)";
  const std::set<std::string> topicLabels = {"SensorTemperature [SamplePublisher::Temperature]",
                                             "RobotCommand [SamplePublisher::Command]",
                                             "RobotStatus [SamplePublisher::RobotStatus]"};
  // True once the domain tree holds the domain and the participant, the IP tree holds the loopback
  // address and the participant, and the topic tree holds all three topics with their types.
  auto treesShowIt = [&] {
    const auto domainLabels = Labels(byDomain);
    const auto ipLabels = Labels(byIp);
    const auto topics = Labels(topicTree);
    if (!domainLabels.count("domain 171") || !domainLabels.count(participantLabel)) return false;
    if (!ipLabels.count("127.0.0.1") || !ipLabels.count(participantLabel)) return false;
    for (const auto& t : topicLabels) {
      if (!topics.count(t)) return false;
    }
    return true;
  };
  // Discovery between processes takes time, so the event loop is pumped for up to 60000 ms until
  // the trees show the publisher.
  EXPECT_TRUE(guitest::PumpUntil(treesShowIt, 60000)) << "the trees did not show the publisher";
  // On failure, every label of every tree is reported, so the log shows what discovery did bring.
  if (!treesShowIt()) {
    for (wxTreeCtrl* tree : trees) {
      for (const auto& label : Labels(tree)) ADD_FAILURE() << "shown: " << label;
    }
  }

  // The publisher's records: its participant and its user-defined endpoints.
  Guid participantGuid;
  std::vector<Guid> endpoints;
  {
    // The lock is held for both passes, so the entity list cannot change while it is read.
    auto lock = monitor.LockEntities();
    // The participant is found by the name decoded from its user data, because its GUID is not
    // known in advance. The endpoint pass needs that GUID, which is why there are two passes.
    for (const auto& e : monitor.GetEntityList()) {
      if (auto p = std::dynamic_pointer_cast<ParticipantInfo>(e)) {
        wxString ns, name;
        if (GetUserDataToName(p->GetQos().user_data, &ns, &name) && name == "talker") participantGuid = p->m_guid;
      }
    }
    for (const auto& e : monitor.GetEntityList()) {
      auto ep = std::dynamic_pointer_cast<EndpointInfo>(e);
      // Only live, user-defined endpoints of the publisher count; builtin endpoints and disposed
      // ones are left out.
      if (ep && ep->m_participantGuid == participantGuid && ep->m_guid.IsUserDefined() && !ep->m_disposed) {
        endpoints.push_back(ep->m_guid);
      }
    }
  }
  // A default Guid() means "not found". In that case every record the monitor holds is listed
  // before the assertion ends the test.
  if (participantGuid == Guid()) {
    auto lock = monitor.LockEntities();
    for (const auto& e : monitor.GetEntityList()) ADD_FAILURE() << "record " << GuidToStdString(e->m_guid);
  }
  ASSERT_NE(participantGuid, Guid());
  // At least six endpoints, matching the three writers and three readers the export must list.
  EXPECT_GE(endpoints.size(), 6u);

  // The domain page that "New Domain" opened shows the participant and every
  // one of its endpoints.
  wxAuiNotebook* book = FindNotebook(frame);
  ASSERT_NE(book, nullptr);
  // GetSelection gives -1 when no page is selected.
  ASSERT_GE(book->GetSelection(), 0);
  // The selected page is the one "New Domain" opened; the cast gives null if it is another kind of
  // page.
  auto* page = dynamic_cast<DomainStatusPanel*>(book->GetPage(book->GetSelection()));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(book->GetPageText(book->GetSelection()), "Domain[171]");
  // Drains the page until it has an entry for the participant and for each endpoint found above.
  EXPECT_TRUE(guitest::DrainUntil(*page, [&] {
    if (!page->HasEntry(participantGuid)) return false;
    for (const Guid& g : endpoints) {
      if (!page->HasEntry(g)) return false;
    }
    return true;
  })) << "the domain page did not show the publisher";

  // The export lists them.
  char folder[] = "/tmp/vaduzedi-road.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // The save dialog gets a path without an extension, and the file opened next is "entities.csv",
  // so the export must add ".csv".
  wxTEST_DIALOG(Command(frame, wxID_SAVE), ChoosePath(std::string(folder) + "/entities"));
  std::ifstream in(std::string(folder) + "/entities.csv");
  std::string line;
  int participants = 0, writers = 0, readers = 0;
  std::set<std::string> exportedTopics;
  // Only lines with the participant's GUID prefix are counted; in DDS a participant's endpoints
  // share that prefix, so other participants' rows drop out.
  const std::string prefix = GuidPrefixToStdString(participantGuid);
  while (std::getline(in, line)) {
    if (line.find(prefix) == std::string::npos) continue;
    // rfind(x, 0) == 0 is true only when the line starts with x.
    if (line.rfind("participant,127.0.0.1,", 0) == 0) ++participants;
    if (line.rfind("writer,", 0) == 0) ++writers;
    if (line.rfind("reader,", 0) == 0) ++readers;
    // Topic names are matched as whole comma-delimited fields. Each topic found in any counted
    // line goes into the set once.
    for (const char* topic : {"SensorTemperature", "RobotCommand", "RobotStatus"}) {
      if (line.find(std::string(",") + topic + ",") != std::string::npos) exportedTopics.insert(topic);
    }
  }
  // The folder is removed once the file has been read; the checks that follow use only the
  // counters.
  std::system((std::string("rm -rf ") + folder).c_str());
  EXPECT_EQ(participants, 1);
  EXPECT_GE(writers, 3);
  EXPECT_GE(readers, 3);
  EXPECT_EQ(exportedTopics.size(), 3u);

  // A picture of the live window, for the eye: taken once the domain page's
  // graph shows the publisher's boxes, not before.
  frame->SetPosition(wxPoint(0, 0));
  // A fixed position and size give the screenshot a known frame rectangle to compare with.
  frame->SetSize(1280, 800);
  frame->Raise();
  // The domain page must still be selected, or its graph would not be on screen to be
  // photographed.
  ASSERT_EQ(book->GetPage(book->GetSelection()), page);
  GraphicalView* graph = page->GetGraphicalView();
  ASSERT_NE(graph, nullptr);
  const wxString path = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/main-window-live.png";
  // The graph's rectangle within the frame's, as the picture holds it.
  const auto graphArea = [&] {
    wxRect area = graph->GetScreenRect();
    area.Offset(-frame->GetScreenPosition());
    return area;
  };
  const auto drawn = [&](const wxImage& image) {
    // The picture is accepted only when the whole window shows more than 20 sampled colours and
    // the graph area alone shows more than 8.
    return guitest::SampledColourCount(image) > 20 && guitest::SampledColourCount(image, graphArea()) > 8;
  };
  // The predicate decides when the picture saved at `path` is taken.
  const wxImage shot = guitest::ScreenshotWhen(frame, path, drawn);
  ASSERT_TRUE(shot.IsOk());
  // The picture must cover the frame's full screen rectangle, including its decorations.
  EXPECT_EQ(shot.GetSize(), frame->GetScreenRect().GetSize());
  EXPECT_TRUE(guitest::FillsItsRectangle(shot));
  EXPECT_TRUE(drawn(shot)) << "window colours " << guitest::SampledColourCount(shot) << ", graph colours "
                           << guitest::SampledColourCount(shot, graphArea());
}
