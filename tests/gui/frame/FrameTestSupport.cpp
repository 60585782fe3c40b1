#include "FrameTestSupport.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <glib-object.h>

#include <chrono>
#include <memory>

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

namespace {
bool g_menuHookRan = false;
}

void WhenMenuOpens(wxWindow* window, std::function<void()> during, std::vector<int> keys) {
  g_menuHookRan = false;
  auto armed = std::make_shared<bool>(true);
  window->Bind(wxEVT_MENU_OPEN, [armed, during, keys](wxMenuEvent& event) {
    event.Skip();
    if (!*armed) return;
    *armed = false;
    // After the menu has taken the keyboard.
    wxTheApp->CallAfter([during, keys] {
      for (int i = 0; i < 10; ++i) {
        wxYield();
        wxMilliSleep(10);
      }
      if (during) during();
      wxUIActionSimulator simulator;
      for (int key : keys) {
        simulator.Char(key);
        wxYield();
        wxMilliSleep(20);
      }
      g_menuHookRan = true;
    });
  });
}

bool MenuHookRan() { return g_menuHookRan; }

void ChooseWhenMenuOpens(wxWindow* window, int id) {
  g_menuHookRan = false;
  auto armed = std::make_shared<bool>(true);
  auto open = std::make_shared<wxMenu*>(nullptr);
  window->Bind(wxEVT_MENU_CLOSE, [open](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == *open) *open = nullptr;
  });
  window->Bind(wxEVT_MENU_OPEN, [armed, open, id](wxMenuEvent& event) {
    event.Skip();
    if (!*armed) return;
    *armed = false;
    *open = event.GetMenu();
    // From the menu's own loop, once the open notice has returned; the menu
    // goes first and its command follows, in the toolkit's order.
    wxTheApp->CallAfter([open, id] {
      wxMenu* menu = *open;
      if (menu == nullptr) return;  // closed by someone else meanwhile
      g_signal_emit_by_name(menu->m_menu, "deactivate");
      menu->SendEvent(id);
      g_menuHookRan = true;
    });
  });
}

}  // namespace frametest


namespace frametest {

void SetFileDialogPath(wxFileDialog* dialog, const std::string& path) {
  const wxString wanted = wxString::FromUTF8(path);
  dialog->SetPath(wanted);
  for (int i = 0; i < 200 && dialog->GetPath() != wanted; ++i) {
    wxYield();
    wxMilliSleep(10);
  }
}

}  // namespace frametest
