// The participant page against a real DDS application: the sample
// publisher, in a second process on loopback.
#include "AppTestHarness.h"
#include "DrainTestSupport.h"
#include "EndpointInfo.h"
#include "GraphicalView.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ParticipantStatusPanel.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// This domain differs from the domains 42 and 44 that the other participant-page tests watch.
const int DOMAIN_ID = 211;

class Publisher {
public:
  // Starts the sample publisher in a child process, with the name and namespace that FindPublisher
  // looks for. The parent keeps the child's pid.
  explicit Publisher(int domain) {
    std::vector<std::string> argv = {VADUZEDI_SAMPLE_PUBLISHER, "--domain", std::to_string(domain), "--name", "pub",
                                     "--namespace", "/participant/test", "--rate", "20"};
    std::vector<char*> args;
    // execv takes non-const char pointers. These point into argv's strings, which live until the
    // call, and the list ends with nullptr.
    for (auto& a : argv) args.push_back(&a[0]);
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      // The child's standard output goes to /dev/null. If execv fails, the child leaves with
      // _exit(127) and never returns into the test runner.
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 1);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Publisher() { Stop(); }
  bool Alive() const {
    int status = 0;
    // With WNOHANG, waitpid returns 0 only while the child is still running. A failed fork leaves
    // m_pid at -1, so Alive reports false.
    return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
  }
  void Stop() {
    if (m_pid <= 0) return;
    // Sends SIGTERM first, then polls up to 500 times at 20 ms each, 10 s in all, for the child to
    // exit.
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    // If the loop already reaped the child, waitpid returns nonzero here. SIGKILL and the blocking
    // wait are therefore only for a child that outlived SIGTERM.
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
    }
    // m_pid is reset so that the destructor's Stop, after an explicit Stop, does nothing.
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
};

// Reaches the page's protected parts through pointers to its members.
struct PagePeek : ParticipantStatusPanel {
  // Each accessor names a protected page member through this subclass and applies the member
  // pointer to a plain ParticipantStatusPanel.
  static wxCheckBox* TotalStat(ParticipantStatusPanel& p) { return p.*(&PagePeek::m_checkShowTotalStat); }
  static wxDataViewListCtrl* List(ParticipantStatusPanel& p) { return p.*(&PagePeek::m_entityList); }
  static GraphicalView* View(ParticipantStatusPanel& p) { return p.*(&PagePeek::m_logicalView); }
  static const std::map<Guid, GraphicalViewNode>& Nodes(ParticipantStatusPanel& p) {
    return p.*(&PagePeek::m_nodes);
  }
  static GraphicalViewNode Root(ParticipantStatusPanel& p) { return p.*(&PagePeek::m_rootNode); }
  static size_t TopicCount(ParticipantStatusPanel& p) { return (p.*(&PagePeek::m_topics)).size(); }
};

struct FramePeek : MonitorFrame {
  static wxAuiNotebook* Notebook(MonitorFrame& f) { return f.*(&FramePeek::m_entityNotebook); }
};

// Returns the first live participant whose user data exactly matches the text the publisher was
// started with, or null if there is none.
std::shared_ptr<ParticipantInfo> FindPublisher(Monitor& monitor) {
  const auto entities = monitor.GetEntityList();
  auto lock = monitor.LockEntities();
  const std::string wanted = "name=pub;namespace=/participant/test;";
  for (const auto& e : entities) {
    auto p = std::dynamic_pointer_cast<ParticipantInfo>(e);
    if (!p || p->m_disposed) continue;
    const auto& ud = p->GetQos().user_data;
    // User data is a byte buffer with a size, not a terminated string, so the whole buffer must
    // equal the wanted text.
    if (std::string(reinterpret_cast<const char*>(ud.value), ud.size) == wanted) return p;
  }
  return nullptr;
}

// What the registry holds, for a failure message.
std::string Registry(Monitor& monitor) {
  std::string out;
  const auto entities = monitor.GetEntityList();
  auto lock = monitor.LockEntities();
  for (const auto& e : entities) {
    out += GuidToStdString(e->m_guid);
    if (auto p = std::dynamic_pointer_cast<ParticipantInfo>(e)) {
      const auto& ud = p->GetQos().user_data;
      out += " participant " + std::string(reinterpret_cast<const char*>(ud.value), ud.size);
    } else if (auto ep = std::dynamic_pointer_cast<EndpointInfo>(e)) {
      out += " endpoint " + ep->GetTopicName();
    }
    out += e->m_disposed ? " disposed\n" : "\n";
  }
  return out;
}

// The publisher's user-defined writers and readers that are not disposed.
std::set<Guid> LiveUserEndpoints(Monitor& monitor, const Guid& participant) {
  std::set<Guid> out;
  const auto entities = monitor.GetEntityList();
  auto lock = monitor.LockEntities();
  for (const auto& e : entities) {
    auto ep = std::dynamic_pointer_cast<EndpointInfo>(e);
    if (ep && ep->m_participantGuid == participant && ep->m_guid.IsUserDefined() && !ep->m_disposed &&
        !ep->GetTopicName().empty()) {
      out.insert(ep->m_guid);
    }
  }
  return out;
}

// Each Guid, and whether the page has a node for it, for a failure message.
std::string Listed(const std::set<Guid>& guids, const std::map<Guid, GraphicalViewNode>& nodes) {
  std::string out;
  for (const Guid& g : guids) out += GuidToStdString(g) + (nodes.count(g) != 0 ? " on the page\n" : " missing\n");
  return out;
}

TEST(ParticipantPageLoopback, ThePageFollowsTheSamplePublisher) {
  Publisher publisher(DOMAIN_ID);
  guitest::TestDomain domain(DOMAIN_ID);
  ASSERT_TRUE(domain.Watched());
  Monitor& monitor = wxGetApp().GetMonitor();

  std::shared_ptr<ParticipantInfo> record;
  std::set<Guid> endpoints;
  // The publisher makes its endpoints at start; wait until the first is
  // known (on a loaded machine the others may come seconds later).
  ASSERT_TRUE(guitest::PumpUntil(
      [&] {
        // Both the record and its live endpoints are read again on every poll, within a limit of
        // 30000.
        record = FindPublisher(monitor);
        return record && !LiveUserEndpoints(monitor, record->m_guid).empty();
      },
      30000))
      << "publisher running: " << publisher.Alive() << "\nregistry:\n" << Registry(monitor);

  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  // ShowParticipantPage selects the page it opens, so the notebook's current page is this
  // participant's page.
  frame->ShowParticipantPage(record);
  wxAuiNotebook* notebook = FramePeek::Notebook(*frame);
  auto* page = dynamic_cast<ParticipantStatusPanel*>(notebook->GetCurrentPage());
  ASSERT_NE(page, nullptr);
  GraphicalView* view = PagePeek::View(*page);
  wxDataViewListCtrl* list = PagePeek::List(*page);
  wxCheckBox* totalStat = PagePeek::TotalStat(*page);
  // The root handle is read once after opening; the waits below count its children.
  const GraphicalViewNode root = PagePeek::Root(*page);
  EXPECT_EQ(notebook->GetPageText(notebook->GetSelection()), "Participant[/participant/test/pub]");
  EXPECT_EQ(page->GetName(), "/participant/test/pub");

  // Every live user-defined endpoint the registry holds has its node under
  // the root and a row, whenever discovery brings them.
  ASSERT_TRUE(guitest::DrainUntil(*page,
      [&] {
        // Recomputed on each round because discovery can still add endpoints while the page
        // drains.
        endpoints = LiveUserEndpoints(monitor, record->m_guid);
        if (endpoints.empty()) return false;
        for (const Guid& g : endpoints) {
          if (PagePeek::Nodes(*page).count(g) == 0) return false;
        }
        // The nodes under the root must match the live endpoints one for one, while the list only
        // needs at least as many rows.
        return view->GetNodeChildrenCount(root) == static_cast<int>(endpoints.size()) &&
               list->GetItemCount() >= static_cast<int>(endpoints.size());
      },
      20000))
      << "nodes under the root: " << view->GetNodeChildrenCount(root) << ", rows: " << list->GetItemCount()
      << "\nwaited for:\n" << Listed(endpoints, PagePeek::Nodes(*page)) << "registry now:\n" << Registry(monitor);
  EXPECT_NE(PagePeek::TopicCount(*page), 0u);

  // Statistics arrive live: with totals shown, some writer's sent-sample
  // count grows.
  totalStat->SetValue(true);
  wxCommandEvent check(wxEVT_CHECKBOX, totalStat->GetId());
  check.SetEventObject(totalStat);
  totalStat->ProcessWindowEvent(check);
  // The largest number in column 4 over rows whose column 0 reads "Writer". Cells that do not
  // parse as a number are skipped.
  auto maxSent = [&] {
    unsigned long best = 0;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      if (list->GetTextValue(r, 0) != "Writer") continue;
      unsigned long v = 0;
      if (list->GetTextValue(r, 4).ToULong(&v)) best = std::max(best, v);
    }
    return best;
  };
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return maxSent() > 0; }, 20000));
  // Taking two readings means the count has to grow after the first nonzero value, not merely be
  // present.
  const unsigned long first = maxSent();
  EXPECT_TRUE(guitest::DrainUntil(*page, [&] { return maxSent() > first; }, 20000));

  // The publisher leaves: its endpoints leave the graph and their rows read
  // "Disposed"; the page stays open.
  publisher.Stop();
  EXPECT_TRUE(guitest::DrainUntil(*page,
      [&] { return view->GetNodeChildrenCount(root) == 0 && PagePeek::TopicCount(*page) == 0; },
      30000));
  // Rows of the user-defined endpoints, by their entity id text.
  std::set<std::string> ids;
  // Entity ids are written as eight uppercase hex digits, the text column 1 is matched against;
  // 0x102 reads "00000102".
  for (const Guid& g : endpoints) ids.insert(std::string(wxString::Format("%08X", g.entityId).utf8_str()));
  EXPECT_TRUE(guitest::DrainUntil(*page,
      [&] {
        for (int r = 0; r < list->GetItemCount(); ++r) {
          const std::string id(list->GetTextValue(r, 1).utf8_str());
          // Any row for one of these endpoints whose column 14 is not "Disposed" keeps the wait
          // going.
          if (ids.count(id) != 0 && list->GetTextValue(r, 14) != "Disposed") return false;
        }
        return true;
      },
      30000));
  // The page is expected to stay in the notebook after its participant has left.
  EXPECT_NE(notebook->GetPageIndex(page), wxNOT_FOUND);
}

}  // namespace
