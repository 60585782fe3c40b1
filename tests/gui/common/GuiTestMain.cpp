/*
 * Test main for GUI tests that need only a bare wxApp, not the program's application. It starts
 * the toolkit on what remains of the command line and turns toolkit assertions and unexpected
 * modal dialogs into GoogleTest failures. It then runs every test either right after OnInit or,
 * with --in-main-loop, from a CallAfter inside OnRun. It returns GoogleTest's result, or 2 or 3
 * when the toolkit or OnInit cannot start.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <cstring>

namespace {

class TestApp : public wxApp {
public:
  // Not wxApp::OnInit: it would parse GoogleTest's arguments.
  bool OnInit() override {
    wxInitAllImageHandlers();
    return true;
  }
};

// A modal dialog that no test expects would block a headless run forever.
class NoUnexpectedModalHook : public wxModalDialogHook {
protected:
  int Enter(wxDialog* dialog) override {
    ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str();
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": "
                                        << cond.utf8_str() << " " << msg.utf8_str();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display
  bool inMainLoop = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--in-main-loop") == 0) inMainLoop = true;
  }
  guitest::SetInMainLoop(inMainLoop);
  wxSetAssertHandler(FailOnAssert);
  // InitGoogleTest has already removed GoogleTest's own flags from argc and argv, so the toolkit
  // receives the rest, including --in-main-loop.
  if (!wxEntryStart(argc, argv)) return 2;
  if (!wxTheApp->CallOnInit()) return 3;
  NoUnexpectedModalHook noModal;
  noModal.Register();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  int rc = 0;
  if (inMainLoop) {
    // The tests run as the first work the loop processes, so the loop is running during them;
    // ExitMainLoop afterwards lets OnRun return with rc already set.
    wxTheApp->CallAfter([&rc] {
      rc = RUN_ALL_TESTS();
      wxTheApp->ExitMainLoop();
    });
    wxTheApp->OnRun();
  } else {
    // Without the flag the tests run before any main loop, and OnRun is never entered.
    rc = RUN_ALL_TESTS();
  }
  noModal.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
