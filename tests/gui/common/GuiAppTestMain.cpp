// Test main of GUI tests that run in a started application; see
// AppTestHarness.h.
#include "AppTestHarness.h"
#include "GuiTestSupport.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::atomic<int> g_treeRebuilds{0};

// The application as the program has it; it only counts the full tree
// rebuilds it asks for.
class TestMonitorApp : public VaduzEdiMonitorApp {
protected:
  void RebuildEntityTrees() override {
    ++g_treeRebuilds;
    VaduzEdiMonitorApp::RebuildEntityTrees();
  }
};

// A modal dialog that no test expects would block a headless run forever;
// it is cancelled at once and counted, also outside the tests.
class NoUnexpectedModalHook : public wxModalDialogHook {
public:
  int Count() const { return m_count; }

protected:
  int Enter(wxDialog* dialog) override {
    ++m_count;
    std::fprintf(stderr, "unexpected modal dialog: %s\n", static_cast<const char*>(dialog->GetTitle().utf8_str()));
    ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str();
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}

private:
  int m_count = 0;
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": "
                                        << cond.utf8_str() << " " << msg.utf8_str();
}

// The middleware configuration of the run: the given one (VADUZEDI_CONFIG,
// else the loopback file the program would find), or a loopback one whose
// discovery reaches no other process.
void ConfigureMiddleware(const std::string& folder) {
  const char* given = std::getenv("VADUZEDI_CONFIG");
  const char* shared = std::getenv("GUI_APP_TEST_REAL_DISCOVERY");
  if (shared != nullptr && std::strcmp(shared, "1") == 0) {
    if (given != nullptr) setenv("MONITOR_VADUZEDI_CONFIG", given, 1);
    return;
  }
  const std::string path = folder + "/private_vaduzedi.yaml";
  std::ofstream(path) << "interface: lo\nmulticast: false\npeers: []\nparticipant_index: none\n";
  setenv("MONITOR_VADUZEDI_CONFIG", path.c_str(), 1);
}

void CloseMainFrame() {
  if (MonitorFrame* frame = guitest::Frame()) frame->Close(true);
  wxTheApp->ExitMainLoop();
}

}  // namespace

VaduzEdiMonitorApp& wxGetApp() { return *static_cast<VaduzEdiMonitorApp*>(wxApp::GetInstance()); }
wxAppConsole* wxCreateApp() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "gui app test");
  return new TestMonitorApp;
}
wxAppInitializer wxTheAppInitializer(static_cast<wxAppInitializerFunction>(wxCreateApp));

namespace guitest {

int TreeRebuildCount() {
  const MonitorFrame* frame = Frame();
  return g_treeRebuilds.load() + (frame ? frame->GetTreeUpdateCount() : 0);
}

}  // namespace guitest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display
  bool inMainLoop = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--in-main-loop") == 0) inMainLoop = true;
  }
  guitest::SetInMainLoop(inMainLoop);

  // Settings in a folder of the run's own.
  char pattern[] = "/tmp/vaduzedi-gui-app-test.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const std::string folder = pattern;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  ConfigureMiddleware(folder);

  wxSetAssertHandler(FailOnAssert);
  delete wxLog::SetActiveTarget(new wxLogStderr);
  // The toolkit sees no test arguments.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 2;
  NoUnexpectedModalHook noModal;
  noModal.Register();
  int rc = 3;
  if (wxTheApp->CallOnInit()) {
    if (inMainLoop) {
      wxTheApp->CallAfter([&rc] {
        // The tests stand for the main loop itself: work they pump runs as
        // the loop would run it (windows closed under no handler of their
        // own are destroyed from there).
        VaduzEdiMonitorApp::CountCurrentLevelAsLoop();
        rc = RUN_ALL_TESTS();
        CloseMainFrame();
      });
    } else {
      rc = RUN_ALL_TESTS();
      wxTheApp->CallAfter([] { CloseMainFrame(); });
    }
    // Runs the main loop (and the tests in it) and shuts down as the
    // program does.
    wxTheApp->OnRun();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  noModal.Unregister();
  std::system(("rm -rf '" + folder + "'").c_str());
  if (rc == 0 && noModal.Count() > 0) rc = 4;
  return rc;
}
