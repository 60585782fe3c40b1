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

#include <vector>

class wxWindow;

namespace frametest {

// Arms a one-shot hook on the next pop-up menu that `window` shows: once the
// menu is open, `during` runs inside its loop (as queued work of the
// application does), then the keys are typed into the menu. The menu's
// owner must not be destroyed before it opens.
void WhenMenuOpens(wxWindow* window, std::function<void()> during, std::vector<int> keys);

// True once the last armed hook has run.
bool MenuHookRan();

// Arms a one-shot hook on the next pop-up menu that `window` shows: once the
// menu is open, inside its loop, the menu is taken down and its command `id`
// is sent, as choosing that item does. No keys are typed: for a test that is
// about what the command does, not about the menu. MenuHookRan() tells
// whether it ran.
void ChooseWhenMenuOpens(wxWindow* window, int id);

}  // namespace frametest

class wxFileDialog;

namespace frametest {

// Chooses `path` in a file dialog whose modal loop a test hook answers: the
// GTK dialog takes the path over asynchronously, so this waits (a little)
// until the dialog reports it.
void SetFileDialogPath(wxFileDialog* dialog, const std::string& path);

}  // namespace frametest
