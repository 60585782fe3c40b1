// Support for GUI tests that run under a private Xvfb: a wxApp started with
// wxEntryStart, toolkit assertions turned into test failures, and helpers to
// pump events until a condition holds.
#pragma once

#include <functional>

namespace guitest {

// Processes pending events (CallAfter, queued events) and GTK/X11 events
// until pred() is true or timeoutMs passes. Returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Processes what is pending now, a few rounds.
void Pump(int rounds = 5);

// True when the tests run inside the application's main loop
// (--in-main-loop on the command line).
bool InMainLoop();

// Set once by the test main.
void SetInMainLoop(bool inMainLoop);

}  // namespace guitest
