// Drives the real pop-up menus of the window from a test: a one-shot hook
// on the next menu that a window shows acts from inside the menu's own loop
// once it is open (as queued work of the application runs there), and
// chooses an item or closes the menu through the toolkit's own signals.
// Nothing waits for the menu to take the keyboard.
#pragma once

#include <functional>

class wxWindow;

namespace guitest {

// Arms a one-shot hook on the next pop-up menu that `window` shows: once the
// menu is open, `during` (if given) runs inside its loop, then the menu is
// taken down and its item `id` is activated, as choosing it with the keys or
// the mouse does: a check item changes its mark, and the item's command is
// sent. The test fails, and the menu closes without a command, when the menu
// holds no item `id` or the item is disabled (no key could choose it). The
// window must not be destroyed before the menu opens.
void ChooseWhenMenuOpens(wxWindow* window, int id, std::function<void()> during = {});

// The same, but the menu is closed without a command, as Escape does.
void DismissWhenMenuOpens(wxWindow* window, std::function<void()> during = {});

// True once the last armed hook has acted on its menu.
bool MenuHookRan();

}  // namespace guitest
