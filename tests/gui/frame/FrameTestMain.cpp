#include "FrameTestSupport.h"
#include "GuiTestSupport.h"

#include "Monitor.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <chrono>

namespace {

// The monitor's application class without its start-up: no settings file,
// no main frame of its own; the engine exists so that the frame can read
// records under its lock.
class FrameTestApp : public VaduzEdiMonitorApp {
public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    Monitor::Initialize();
    return true;
  }
  int OnExit() override {
    Monitor::Finalize();
    return wxApp::OnExit();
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

// wxGetApp() is the monitor's; the instance is made in main.
wxIMPLEMENT_APP_NO_MAIN(VaduzEdiMonitorApp);

namespace frametest {

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return pred();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxYield();
  }
}

}  // namespace frametest

// The helpers of the shared GUI test main, for the frame tests written on it.
namespace guitest {

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) { return frametest::PumpUntil(pred, timeoutMs); }
void Pump(int rounds) { frametest::Pump(rounds); }
bool InMainLoop() { return false; }

}  // namespace guitest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display
  wxSetAssertHandler(FailOnAssert);
  wxApp::SetInstance(new FrameTestApp);
  if (!wxEntryStart(argc, argv)) return 2;
  if (!wxTheApp->CallOnInit()) return 3;
  NoUnexpectedModalHook noModal;
  noModal.Register();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const int rc = RUN_ALL_TESTS();
  noModal.Unregister();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
