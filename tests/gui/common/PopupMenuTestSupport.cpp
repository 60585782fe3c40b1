#include "PopupMenuTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <glib-object.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace guitest {

namespace {

struct MenuHook {
  std::optional<int> choice;  // none: closed without a command
  std::function<void()> during;
  bool armed = true;
  wxMenu* open = nullptr;  // the hooked menu while it is shown
  bool ran = false;
};

// The last armed hook; arming another voids it.
std::shared_ptr<MenuHook> g_hook;

// The items of a menu, for a failure message.
std::string Items(const wxMenu& menu) {
  std::string out;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(item->GetId()) + " \"" + item->GetItemLabelText().utf8_string() + "\"";
  }
  return out.empty() ? "no items" : out;
}

// The item that `hook` is to choose, or null (after a failure) when no key
// could choose it.
wxMenuItem* ItemToChoose(const MenuHook& hook) {
  wxMenuItem* item = hook.open->FindChildItem(*hook.choice);
  if (item == nullptr || item->IsSeparator()) {
    ADD_FAILURE() << "the menu holds no item " << *hook.choice << "; it holds " << Items(*hook.open);
    return nullptr;
  }
  if (!item->IsEnabled()) {
    ADD_FAILURE() << "the menu's item " << *hook.choice << " \"" << item->GetItemLabelText().utf8_string()
                  << "\" is disabled: no key chooses it";
    return nullptr;
  }
  return item;
}

// Runs in the menu's loop once it is open.
void Act(const std::shared_ptr<MenuHook>& hook) {
  if (hook != g_hook || hook->open == nullptr) return;  // voided, or closed by someone else meanwhile
  if (hook->during) {
    const auto during = std::move(hook->during);
    during();
    if (hook->open == nullptr) {
      ADD_FAILURE() << "the menu closed while the work queued in it ran";
      return;
    }
  }
  wxMenu* menu = hook->open;
  hook->ran = true;
  wxMenuItem* item = hook->choice ? ItemToChoose(*hook) : nullptr;
  if (item == nullptr) {
    // What Escape does.
    g_signal_emit_by_name(menu->m_menu, "cancel");
    return;
  }
  // What the toolkit does when an item is chosen: the menu goes first, then
  // the item is activated (a check item toggles, the command is sent).
  g_signal_emit_by_name(menu->m_menu, "deactivate");
  g_signal_emit_by_name(item->GetMenuItem(), "activate");
}

void Arm(wxWindow* window, std::optional<int> choice, std::function<void()> during) {
  auto hook = std::make_shared<MenuHook>();
  hook->choice = choice;
  hook->during = std::move(during);
  g_hook = hook;
  const std::weak_ptr<MenuHook> weak = hook;
  window->Bind(wxEVT_MENU_CLOSE, [weak](wxMenuEvent& event) {
    event.Skip();
    const auto hooked = weak.lock();
    if (hooked && event.GetMenu() == hooked->open) hooked->open = nullptr;
  });
  window->Bind(wxEVT_MENU_OPEN, [weak](wxMenuEvent& event) {
    event.Skip();
    const auto hooked = weak.lock();
    if (!hooked || hooked != g_hook || !hooked->armed) return;
    hooked->armed = false;
    hooked->open = event.GetMenu();
    // From the menu's own loop, once the open notice has returned.
    wxTheApp->CallAfter([hooked] { Act(hooked); });
  });
}

}  // namespace

void ChooseWhenMenuOpens(wxWindow* window, int id, std::function<void()> during) {
  Arm(window, id, std::move(during));
}

void DismissWhenMenuOpens(wxWindow* window, std::function<void()> during) {
  Arm(window, std::nullopt, std::move(during));
}

bool MenuHookRan() { return g_hook && g_hook->ran; }

}  // namespace guitest
