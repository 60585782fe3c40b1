// Support of the main-frame tests: the application object is the monitor's
// own (wxGetApp() works), with the engine created but no domain watched and
// no settings read or written.
#pragma once

#include <functional>
#include <string>

namespace frametest {

// Processes pending and toolkit events until pred() holds or timeoutMs
// passes; returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Processes what is pending now, a few rounds (idle time included, so
// windows scheduled for destruction go).
void Pump(int rounds = 5);

}  // namespace frametest

class wxFileDialog;

namespace frametest {

// Chooses `path` in a file dialog whose modal loop a test hook answers: the
// GTK dialog takes the path over asynchronously, so this waits (a little)
// until the dialog reports it.
void SetFileDialogPath(wxFileDialog* dialog, const std::string& path);

}  // namespace frametest
