// The pop-up menu hooks that the window's tests drive their menus with: a
// real menu, chosen from or closed from inside its own loop.
#include "GuiTestSupport.h"
#include "PopupMenuTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each case pops its menu from this frame; the frame is destroyed and pumped in TearDown so
// nothing of it outlives the test.
class PopupMenuTestSupportTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "menus");
    m_frame->Show();
    guitest::Pump();
  }
  void TearDown() override {
    m_frame->Destroy();
    guitest::Pump();
  }

  wxFrame* m_frame = nullptr;
};

// ID_ABSENT is never appended to any menu, so choosing it must raise the "holds no item" failure.
const int ID_PLAIN = 7001;
const int ID_CHECK = 7002;
const int ID_DISABLED = 7003;
const int ID_ABSENT = 7004;

}  // namespace

TEST_F(PopupMenuTestSupportTest, TheHookChoosesAnEnabledItemOrClosesTheMenuWithoutACommand) {
  // An empty choice means the menu is dismissed; failure is text that the reported failure must
  // contain; seen is the exact order of events expected.
  const struct {
    const char* what;
    std::optional<int> choice;  // none: dismissed
    const char* failure;        // the failure the hook reports, if any
    std::vector<std::string> seen;
    bool checkedAfter;
  } cases[] = {
      {"a plain item", ID_PLAIN, nullptr, {"during", "closed", "command 7001 -1"}, false},
      {"a check item", ID_CHECK, nullptr, {"during", "closed", "command 7002 1"}, true},
      {"dismissed", std::nullopt, nullptr, {"during", "closed"}, false},
      {"an item the menu does not hold", ID_ABSENT, "holds no item 7004", {"during", "closed"}, false},
      {"a disabled item", ID_DISABLED, "is disabled", {"during", "closed"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh menu per case keeps the check item's mark from one case out of the next, which is
    // why only the check-item case expects it set.
    wxMenu menu;
    menu.Append(ID_PLAIN, "Plain");
    menu.AppendCheckItem(ID_CHECK, "Check");
    menu.Append(ID_DISABLED, "Disabled");
    menu.Enable(ID_DISABLED, false);
    std::vector<std::string> seen;
    menu.Bind(wxEVT_MENU, [&seen](wxCommandEvent& event) {
      // The record holds the id and the event's int: the plain item reports -1, the check item 1
      // once its mark is set.
      seen.push_back("command " + std::to_string(event.GetId()) + " " + std::to_string(event.GetInt()));
    });
    menu.Bind(wxEVT_MENU_CLOSE, [&seen](wxMenuEvent& event) {
      event.Skip();
      seen.push_back("closed");
    });
    const auto during = [&seen] { seen.push_back("during"); };
    if (c.choice) {
      // The hook is armed before PopupMenu because PopupMenu runs the menu's loop and returns only
      // after the menu has closed.
      guitest::ChooseWhenMenuOpens(m_frame, *c.choice, during);
    } else {
      guitest::DismissWhenMenuOpens(m_frame, during);
    }
    const auto popup = [this, &menu] { m_frame->PopupMenu(&menu, 10, 10); };
    if (c.failure) {
      // The popup runs inside EXPECT_NONFATAL_FAILURE so the hook's failure is caught there and
      // checked to contain c.failure.
      EXPECT_NONFATAL_FAILURE(popup(), c.failure);
    } else {
      popup();
    }
    // Failing cases also ran the hook: their record shows "closed" with no command.
    EXPECT_TRUE(guitest::MenuHookRan());
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(menu.IsChecked(ID_CHECK), c.checkedAfter);
  }
}
