#include "GuiTestSupport.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

namespace guitest {

namespace {
bool g_inMainLoop = false;
}  // namespace

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return pred();
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

bool InMainLoop() { return g_inMainLoop; }

void SetInMainLoop(bool inMainLoop) { g_inMainLoop = inMainLoop; }

}  // namespace guitest
