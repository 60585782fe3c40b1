/*
 * Drives the toolkit's event loop by hand for the frame tests, either a fixed number of rounds or
 * until a condition holds, and waits for a file dialog to report a chosen path.
 */
#include "FrameTestSupport.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <chrono>

namespace frametest {

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    // Past the deadline pred() is asked once more, so a condition met during the last round still
    // counts.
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


namespace frametest {

void SetFileDialogPath(wxFileDialog* dialog, const std::string& path) {
  const wxString wanted = wxString::FromUTF8(path);
  dialog->SetPath(wanted);
  // At most 200 waits of 10 ms, about two seconds; if the path is never reported, this returns
  // without failing.
  for (int i = 0; i < 200 && dialog->GetPath() != wanted; ++i) {
    wxYield();
    wxMilliSleep(10);
  }
}

}  // namespace frametest
