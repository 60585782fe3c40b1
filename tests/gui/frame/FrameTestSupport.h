// Support of the main-frame tests: the application object is the monitor's
// own (wxGetApp() works), with the engine created but no domain watched and
// no settings read or written.
#pragma once

#include <functional>

namespace frametest {

// Processes pending and toolkit events until pred() holds or timeoutMs
// passes; returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Processes what is pending now, a few rounds (idle time included, so
// windows scheduled for destruction go).
void Pump(int rounds = 5);

}  // namespace frametest
