// The settings dialog: its layout and strings, its accessors and the range
// of the minimum separation, shown modally with OK and with Cancel.
#include "ConfigDialog.h"
#include "MinimumSeparationSpinCtrl.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <limits>

using namespace std::chrono_literals;

namespace {

template <class T>
T* FindChild(wxWindow* root, const std::function<bool(T*)>& match = [](T*) { return true; }) {
  for (wxWindow* child : root->GetChildren()) {
    if (T* c = dynamic_cast<T*>(child); c && match(c)) return c;
    if (T* c = FindChild<T>(child, match)) return c;
  }
  return nullptr;
}

// A modal expectation that runs a function on the shown dialog and then
// ends it with the given button.
class ExpectConfigDialog : public wxExpectModalBase<ConfigDialog> {
public:
  ExpectConfigDialog(std::function<void(ConfigDialog&)> act, int answer) : m_act(std::move(act)), m_answer(answer) {}

protected:
  int OnInvoked(ConfigDialog* dialog) const override {
    m_act(*dialog);
    return m_answer;
  }

private:
  std::function<void(ConfigDialog&)> m_act;
  int m_answer;
};

class ConfigDialogTest : public ::testing::Test {
protected:
  void SetUp() override { m_frame = new wxFrame(nullptr, wxID_ANY, "owner"); }
  void TearDown() override {
    m_frame->Destroy();
    guitest::Pump();
  }
  wxFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(ConfigDialogTest, LayoutAndStrings) {
  ConfigDialog dialog(m_frame, -1);
  EXPECT_EQ(dialog.GetTitle(), "");
  EXPECT_EQ(dialog.GetName(), "dialog");
  EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
  EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
  EXPECT_TRUE(dialog.HasFlag(wxSYSTEM_MENU));

  wxBookCtrlBase* book = dialog.GetBookCtrl();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->GetPageCount(), 2u);
  EXPECT_EQ(book->GetPageText(0), "Visibility");
  EXPECT_EQ(book->GetPageText(1), "Data Capture");
  EXPECT_EQ(book->GetSelection(), 0);

  auto* builtin = wxDynamicCast(dialog.FindWindow(6000), wxCheckBox);
  auto* disposed = wxDynamicCast(dialog.FindWindow(6001), wxCheckBox);
  ASSERT_NE(builtin, nullptr);
  ASSERT_NE(disposed, nullptr);
  EXPECT_EQ(builtin->GetLabel(), "Show Builtin Entities");
  EXPECT_EQ(disposed->GetLabel(), "Show Disposed Entities");
  EXPECT_FALSE(builtin->Is3State());
  EXPECT_EQ(builtin->GetParent(), book->GetPage(0));

  auto* box = FindChild<wxStaticBox>(book->GetPage(1));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLabel(), "minimum_separation (millisecond)");
  auto* spin = FindChild<wxSpinCtrl>(book->GetPage(1));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetMin(), 0);
  EXPECT_EQ(spin->GetMax(), 1000000);
  EXPECT_EQ(spin->GetValue(), 0);
  auto* text = FindChild<wxStaticText>(book->GetPage(1));
  ASSERT_NE(text, nullptr);
  // The narrow wrapping width finds no blank to break at, so the lines stay as written.
  EXPECT_EQ(text->GetLabel(),
            "Minimum separation in\nthe time-based filter QoS\nrelated to the DataReader\ncreated by the "
            "monitor\nfor capturing data.\n\nThis setting only applies to\ndata captures created afterward.");
  EXPECT_TRUE(text->HasFlag(wxST_NO_AUTORESIZE));

  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(ConfigDialogTest, AccessorsReadAndWriteTheControls) {
  ConfigDialog dialog(m_frame, -1);
  auto* builtin = wxDynamicCast(dialog.FindWindow(6000), wxCheckBox);
  auto* disposed = wxDynamicCast(dialog.FindWindow(6001), wxCheckBox);
  auto* spin = FindChild<wxSpinCtrl>(&dialog);
  ASSERT_TRUE(builtin && disposed && spin);

  dialog.SetBuiltinEntitiesShown(true);
  dialog.SetDisposedEntitiesShown(false);
  dialog.SetTimeBasedFilter(100ms);
  EXPECT_TRUE(builtin->GetValue());
  EXPECT_FALSE(disposed->GetValue());
  EXPECT_EQ(spin->GetValue(), 100);

  builtin->SetValue(false);
  disposed->SetValue(true);
  spin->SetValue(250);
  EXPECT_FALSE(dialog.IsBuiltinEntitiesShown());
  EXPECT_TRUE(dialog.IsDisposedEntitiesShown());
  EXPECT_EQ(dialog.GetTimeBasedFilter(), 250ms);
}

TEST_F(ConfigDialogTest, MinimumSeparationIsTakenAtTheNearerBound) {
  ConfigDialog dialog(m_frame, -1);
  const struct {
    long long in;
    long long out;
  } cases[] = {
      {0, 0},
      {1, 1},
      {1000000, 1000000},
      {1000001, 1000000},
      {-1, 0},
      {std::numeric_limits<int>::max(), 1000000},
      {std::numeric_limits<int>::min(), 0},
      {5000000000LL, 1000000},   // would wrap to a valid-looking value as a 32-bit number
      {-4294967196LL, 0},        // would wrap to 100
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    dialog.SetTimeBasedFilter(std::chrono::milliseconds(c.in));
    EXPECT_EQ(dialog.GetTimeBasedFilter().count(), c.out);
  }
}

TEST_F(ConfigDialogTest, OkReturnsTheChangedValues) {
  ConfigDialog dialog(m_frame, -1);
  dialog.SetBuiltinEntitiesShown(true);
  dialog.SetDisposedEntitiesShown(true);
  dialog.SetTimeBasedFilter(100ms);
  bool sawDefaults = false;
  int result = 0;
  wxTEST_DIALOG(result = dialog.ShowModal(), ExpectConfigDialog(
                                                 [&sawDefaults](ConfigDialog& d) {
                                                   sawDefaults = d.IsBuiltinEntitiesShown() &&
                                                                 d.IsDisposedEntitiesShown() &&
                                                                 d.GetTimeBasedFilter() == 100ms;
                                                   d.SetDisposedEntitiesShown(false);
                                                   d.SetTimeBasedFilter(0ms);
                                                 },
                                                 wxID_OK));
  EXPECT_TRUE(sawDefaults);
  EXPECT_EQ(result, wxID_OK);
  EXPECT_TRUE(dialog.IsBuiltinEntitiesShown());
  EXPECT_FALSE(dialog.IsDisposedEntitiesShown());
  EXPECT_EQ(dialog.GetTimeBasedFilter(), 0ms);  // zero is a valid separation
}

TEST_F(ConfigDialogTest, CancelIsReported) {
  ConfigDialog dialog(m_frame, -1);
  int result = 0;
  wxTEST_DIALOG(result = dialog.ShowModal(),
                ExpectConfigDialog([](ConfigDialog& d) { d.SetTimeBasedFilter(250ms); }, wxID_CANCEL));
  EXPECT_EQ(result, wxID_CANCEL);
}

// The text of the minimum separation: only a whole decimal number counts.
TEST(MinimumSeparationText, OnlyAWholeNumberCounts) {
  const struct {
    const char* text;
    bool number;
    int value;
  } cases[] = {
      {"abc", false, 0},  {"", false, 0},      {"  ", false, 0},    {"-5", false, 0},    {"12abc", false, 0},
      {"1.5", false, 0},  {"1e3", false, 0},   {"0x10", false, 0},  {"+7", false, 0},    {"1 2", false, 0},
      {"12", true, 12},   {" 42 ", true, 42},  {"000042", true, 42}, {"0", true, 0},     {"1000000", true, 1000000},
      {"1000001", true, 1000000}, {"99999999999999999999", true, 1000000},
  };
  for (const auto& c : cases) {
    int value = -1;
    EXPECT_EQ(MinimumSeparationSpinCtrl::ParseValue(c.text, 0, 1000000, &value), c.number) << c.text;
    EXPECT_EQ(value, c.number ? c.value : -1) << c.text;  // untouched when not a number
  }
}

// Typing into the minimum separation: text that is not a whole number keeps
// the value the control had; a whole number out of range is taken at the
// nearer bound. The control takes only digits and signs as typed keys.
TEST_F(ConfigDialogTest, TypedTextThatIsNotANumberKeepsThePreviousValue) {
  ConfigDialog dialog(m_frame, -1);
  dialog.GetBookCtrl()->SetSelection(1);
  dialog.Show();
  auto* spin = FindChild<wxSpinCtrl>(&dialog);
  ASSERT_NE(spin, nullptr);
  auto* other = FindChild<wxCheckBox>(&dialog);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* typed;
    const char* shown;  // what the box holds once typed
    long long value;
  } cases[] = {
      {"abc", "", 250},        {"", "", 250},           {"-5", "-5", 250},       {"-", "-", 250},
      {"12abc", "12", 12},     {"12", "12", 12},        {"0", "0", 0},           {"000042", "000042", 42},
      {"1000000", "1000000", 1000000},                  {"2000000", "2000000", 1000000},
      {"99999999999999999999", "99999999999999999999", 1000000},
  };
  wxUIActionSimulator sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog.SetTimeBasedFilter(250ms);
    spin->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == spin; }));
    spin->SetSelection(-1, -1);
    if (*c.typed == 0) {
      sim.Char(WXK_DELETE);
    } else {
      sim.Text(c.typed);
    }
    ASSERT_TRUE(guitest::PumpUntil([&] { return spin->GetTextValue() == c.shown; })) << spin->GetTextValue();
    // Read while the text is still there, and again once the control has
    // taken it (when the focus leaves).
    EXPECT_EQ(dialog.GetTimeBasedFilter().count(), c.value);
    other->SetFocus();
    guitest::Pump(10);
    EXPECT_EQ(dialog.GetTimeBasedFilter().count(), c.value);
    EXPECT_EQ(spin->GetTextValue(), wxString::Format("%lld", c.value));
  }
  // The arrows change the value that wrong text keeps.
  dialog.SetTimeBasedFilter(250ms);
  spin->SetFocus();
  ASSERT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == spin; }));
  sim.Char(WXK_UP);
  ASSERT_TRUE(guitest::PumpUntil([&] { return dialog.GetTimeBasedFilter().count() == 251; }));
  spin->SetSelection(-1, -1);
  sim.Text("-");
  ASSERT_TRUE(guitest::PumpUntil([&] { return spin->GetTextValue() == "-"; }));
  other->SetFocus();
  guitest::Pump(10);
  EXPECT_EQ(dialog.GetTimeBasedFilter().count(), 251);
  dialog.Hide();
}

// The box of the minimum separation is wide enough for its label, with room
// for the frame's margins on both sides (a narrower box cut the label off).
TEST_F(ConfigDialogTest, TheMinimumSeparationBoxLabelIsNotCut) {
  ConfigDialog dialog(m_frame, -1);
  dialog.GetBookCtrl()->SetSelection(1);
  dialog.Show();
  guitest::Pump();
  auto* box = FindChild<wxStaticBox>(&dialog);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetLabel(), "minimum_separation (millisecond)");
  const int labelWidth = box->GetTextExtent(box->GetLabel()).x;
  EXPECT_GE(box->GetSize().x, labelWidth + box->FromDIP(16));
  // The box stands inside its page.
  const wxRect page = box->GetParent()->GetClientRect();
  EXPECT_TRUE(page.Contains(box->GetRect())) << box->GetRect().width << " in " << page.width;
  dialog.Hide();
}
