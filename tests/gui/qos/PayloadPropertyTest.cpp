// Payload rows: the three display modes and the menu that picks them.
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

#include "GuiTestSupport.h"
#include "Payload256ByteProperty.h"
#include "QosGridFixture.h"

namespace {

// Zeroed record with the listed bytes at the front. size is set separately, so it may differ from
// the list's length; the list must fit in value.
Payload256Byte MakePayload(std::initializer_list<uint8_t> bytes, uint32_t size) {
  Payload256Byte payload = Zeroed<Payload256Byte>();
  size_t i = 0;
  for (uint8_t b : bytes) payload.value[i++] = b;
  payload.size = size;
  return payload;
}

// Adds ChooseMode, which drives the payload row's mode menu with real keyboard input.
class PayloadPropertyTest : public QosGridFixture {
 protected:
  // Presses the row's button and picks menu item `item` with the keyboard
  // (-1 dismisses the menu with Escape).
  void ChooseMode(wxPGProperty* row, int item) {
    // Selecting the row creates its editor, whose secondary control is the button beside the text
    // box.
    ASSERT_TRUE(Grid()->SelectProperty(row, true));
    guitest::Pump();
    wxWindow* button = Grid()->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);

    wxTimer keys;
    // The first Down highlights item 0, so item n takes n + 1 presses before Return; Escape closes
    // the menu without a choice.
    keys.Bind(wxEVT_TIMER, [item](wxTimerEvent&) {
      wxUIActionSimulator sim;
      if (item < 0) {
        sim.Char(WXK_ESCAPE);
      } else {
        for (int i = 0; i <= item; ++i) sim.Char(WXK_DOWN);
        sim.Char(WXK_RETURN);
      }
    });
    // The keys go out shortly after the menu is shown.
    bool opened = false;
    // The keys cannot be sent before the click, because the click blocks until the menu closes.
    // They are timed from the menu-open event instead, and Skip lets others still handle it.
    auto onOpen = [&keys, &opened](wxMenuEvent& event) {
      opened = true;
      keys.StartOnce(100);
      event.Skip();
    };
    Grid()->Bind(wxEVT_MENU_OPEN, onOpen);
    // Closes a menu that the keys did not reach, so a failure cannot hang.
    wxTimer rescue;
    rescue.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    rescue.StartOnce(10000);
    // A synthetic button event stands in for a mouse click and reaches the same handler.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);  // returns when the menu has closed
    // Unbound before onOpen's captured keys and opened leave scope.
    Grid()->Unbind(wxEVT_MENU_OPEN, onOpen);
    // Stops a key timer that has not fired yet, in case the menu closed first.
    keys.Stop();
    EXPECT_TRUE(opened) << "the row's button showed no menu";
    rescue.Stop();
    // Runs events still pending from the choice before the caller reads the row's text.
    guitest::Pump();
  }
};

struct ModeCase {
  Payload256Byte payload;
  const char* count;
  const char* utf8;
  const char* hex;
};

TEST_F(PayloadPropertyTest, ThreeModesAndTheMenu) {
  // Count mode shows size. UTF-8 mode stops at the first zero byte ({0x61, 0x00, 0x62} shows "a")
  // and shows nothing for text that is not valid UTF-8. Hex lists every byte in use, zeros
  // included.
  const ModeCase cases[] = {
      {MakePayload({}, 0), "[ count = 0 ]", "[ ]", "[ ]"},
      {MakePayload({0x61, 0x62, 0x63, 0x00}, 4), "[ count = 4 ]", "[ abc ]",
       "[ 0x61, 0x62, 0x63, 0x00 ]"},
      // Sent without a terminating zero: every byte in use is shown.
      {MakePayload({0x61, 0x62, 0x63}, 3), "[ count = 3 ]", "[ abc ]", "[ 0x61, 0x62, 0x63 ]"},
      {MakePayload({0x41}, 1), "[ count = 1 ]", "[ A ]", "[ 0x41 ]"},
      {MakePayload({0xFF}, 1), "[ count = 1 ]", "[  ]", "[ 0xFF ]"},
      {MakePayload({0xC3, 0x28, 0x00}, 3), "[ count = 3 ]", "[  ]", "[ 0xC3, 0x28, 0x00 ]"},
      {MakePayload({0x61, 0x00, 0x62, 0x00}, 4), "[ count = 4 ]", "[ a ]",
       "[ 0x61, 0x00, 0x62, 0x00 ]"},
      {MakePayload({0x00, 0x62}, 2), "[ count = 2 ]", "[  ]", "[ 0x00, 0x62 ]"},
      {MakePayload({0xC3, 0xA9, 0x74, 0xC3, 0xA9}, 5), "[ count = 5 ]", "[ \xC3\xA9t\xC3\xA9 ]",
       "[ 0xC3, 0xA9, 0x74, 0xC3, 0xA9 ]"},
  };
  for (const auto& c : cases) {
    auto* row = Add(new Payload256ByteProperty("user_data", "user_data", c.payload));
    EXPECT_EQ(row->GetValue().GetType(), "Payload256Byte");
    EXPECT_EQ(row->GetEditorClass(), wxPGEditor_TextCtrlAndButton);
    EXPECT_EQ(Text(row), c.count);
    // Menu items 1, 2 and 0 pick UTF-8, hex and count mode, in that order.
    ChooseMode(row, 1);
    EXPECT_EQ(Text(row), wxString::FromUTF8(c.utf8)) << c.count;
    ChooseMode(row, 2);
    EXPECT_EQ(Text(row), c.hex) << c.count;
    ChooseMode(row, 0);
    EXPECT_EQ(Text(row), c.count);
    m_page->DeleteProperty(row);
  }
}

// Count mode reports the claimed 300, but the text modes read only the 256 stored bytes. Hex
// length is "[ " plus 256 × 4 characters plus 255 ", " plus " ]": 2 + 1024 + 510 + 2 = 1538,
// written here as 1 + 256 * 6 - 1 + 2.
TEST_F(PayloadPropertyTest, SizeAbove256ReadsOnly256Bytes) {
  Payload256Byte payload;
  std::memset(payload.value, 0x01, sizeof payload.value);
  payload.size = 300;
  auto* row = Add(new Payload256ByteProperty("user_data", "user_data", payload));
  EXPECT_EQ(Text(row), "[ count = 300 ]");
  ChooseMode(row, 2);
  const wxString hex = Text(row);
  EXPECT_EQ(hex.Freq(','), 255u);
  EXPECT_EQ(hex.length(), 1 + 256 * 6 - 1 + 2);
  ChooseMode(row, 1);
  // The 256 bytes of 0x01 come through UTF-8 mode as 256 characters of code 1.
  EXPECT_EQ(Text(row), "[ " + wxString(wxUniChar(1), 256) + " ]");
}

// The mode is kept per row, so the second row stays in count mode. A new value keeps the first row
// in hex mode.
TEST_F(PayloadPropertyTest, ModeBelongsToTheRowAndSurvivesNewValues) {
  auto* first =
      Add(new Payload256ByteProperty("user_data", "user_data", MakePayload({0x41, 0x42}, 2)));
  auto* second =
      Add(new Payload256ByteProperty("group_data", "group_data", MakePayload({0x43}, 1)));
  ChooseMode(first, 2);
  EXPECT_EQ(Text(first), "[ 0x41, 0x42 ]");
  EXPECT_EQ(Text(second), "[ count = 1 ]");

  // Dismissing the menu keeps the mode and the text.
  ChooseMode(first, -1);
  EXPECT_EQ(Text(first), "[ 0x41, 0x42 ]");

  wxVariant other;
  other << MakePayload({0x10}, 1);
  first->SetValue(other);
  EXPECT_EQ(Text(first), "[ 0x10 ]");
}

// Typed text changes neither the shown count nor the stored bytes.
TEST_F(PayloadPropertyTest, TypedTextIsRefused) {
  auto* row = Add(new Payload256ByteProperty("user_data", "user_data", MakePayload({0x41}, 1)));
  TypeIntoEditor(row, "hello");
  EXPECT_EQ(Text(row), "[ count = 1 ]");
  EXPECT_EQ(Payload256ByteRefFromVariant(row->GetValue()).value[0], 0x41);
}

}  // namespace
