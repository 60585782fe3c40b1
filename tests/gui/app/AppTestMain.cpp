// Test main of the application tests. The same binary runs in two modes:
//
// - as the test runner, with no application started: its tests prepare a
//   settings folder and a working directory and run the binary again in
//   the second mode, then read what the run left behind;
// - with --app-child: it starts the real application object (its OnInit),
//   runs the selected tests inside the application's main loop (its OnRun,
//   where IsMainLoopRunning() is true), closes the main frame if a test left
//   it open, and lets the application shut down as it does in the program.
//   Arguments given as --wx-arg=ARG are passed to the toolkit. A modal
//   dialog that appears at any time makes the run fail.
#include "AppTestSupport.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(VaduzEdiMonitorApp);

namespace {

bool g_child = false;

// A modal dialog that no test expects would block a headless run forever;
// it is cancelled at once and counted, also after the tests have ended.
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

}  // namespace

namespace apptest {

bool IsChild() { return g_child; }

}  // namespace apptest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display

  std::vector<char*> wxArgs{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--app-child") == 0) g_child = true;
    if (std::strncmp(argv[i], "--wx-arg=", 9) == 0) wxArgs.push_back(argv[i] + 9);
  }
  int wxArgc = static_cast<int>(wxArgs.size());
  wxArgs.push_back(nullptr);

  wxSetAssertHandler(FailOnAssert);
  // APP_TEST_GUI_LOG=1 keeps the toolkit's own log target, which reports
  // errors in dialogs: a run then shows whatever the program would show.
  const char* guiLog = std::getenv("APP_TEST_GUI_LOG");
  if (!(g_child && guiLog && std::strcmp(guiLog, "1") == 0)) delete wxLog::SetActiveTarget(new wxLogStderr);
  if (!wxEntryStart(wxArgc, wxArgs.data())) return 2;
  NoUnexpectedModalHook noModal;
  noModal.Register();
  int rc = 0;
  if (!g_child) {
    rc = RUN_ALL_TESTS();
  } else if (!wxTheApp->CallOnInit()) {
    rc = 255;  // what the toolkit's entry returns when the start ends early
  } else {
    wxTheApp->CallAfter([&rc] {
      rc = RUN_ALL_TESTS();
      if (wxWindow* frame = apptest::MainFrame()) frame->Close();
    });
    wxTheApp->OnRun();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  noModal.Unregister();
  if (rc == 0 && noModal.Count() > 0) rc = 4;
  return rc;
}
