// What the operator sees of the main window: no negative size asked of GTK
// while it is made, and the start page's guidance wrapping to the page.
#include "AppTestHarness.h"
#include "MonitorFrame.h"
#include "NewStartPage.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <cstring>
#include <functional>

namespace {

// Counts GTK's complaints about negative size requests while it lives.
class SizeRequestComplaints {
public:
  // Installs a handler on the "Gtk" log domain for critical messages and counts only those naming
  // gtk_widget_set_size_request. Other critical messages from that domain also reach this handler,
  // but are not counted.
  SizeRequestComplaints() {
    m_handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
          if (std::strstr(message, "gtk_widget_set_size_request") != nullptr) {
            ++static_cast<SizeRequestComplaints*>(self)->m_count;
          }
        },
        this);
  }
  // Removing the handler returns GTK's critical messages to their earlier handling once the test
  // ends.
  ~SizeRequestComplaints() { g_log_remove_handler("Gtk", m_handler); }
  int Count() const { return m_count; }

private:
  guint m_handler = 0;
  int m_count = 0;
};

}  // namespace

// A separate frame is shown, shrunk to 300×200 and grown to 1000×700, so layout runs at both
// sizes. Destroy is deferred, so the second pump performs the deletion while the counter is still
// installed.
TEST(MainWindowLook, MakingTheMainFrameAsksForNoNegativeSize) {
  SizeRequestComplaints complaints;
  auto* frame = new MonitorFrame(nullptr, wxID_ANY, "VaduzEDI Monitor");
  frame->Show();
  frame->SetSize(wxSize(300, 200));
  frame->SetSize(wxSize(1000, 700));
  guitest::Pump();
  frame->Destroy();
  guitest::Pump();
  EXPECT_EQ(complaints.Count(), 0);
}

TEST(MainWindowLook, TheStartPageGuidanceWrapsToThePage) {
  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  NewStartPage* page = nullptr;
  // Depth-first search keeping the last NewStartPage found under the frame.
  std::function<void(wxWindow*)> find = [&](wxWindow* w) {
    if (auto* p = dynamic_cast<NewStartPage*>(w)) page = p;
    for (wxWindow* child : w->GetChildren()) find(child);
  };
  find(frame);
  ASSERT_NE(page, nullptr);
  wxStaticText* text = nullptr;
  // Only the page's direct children are searched, and the last static text among them is kept.
  for (wxWindow* child : page->GetChildren()) {
    if (auto* t = dynamic_cast<wxStaticText*>(child)) text = t;
  }
  ASSERT_NE(text, nullptr);
  const wxString guidance = "Please click the button below when you want to start monitoring.";
  // The widths alternate between wide and narrow, so wrapping must both add line breaks and remove
  // them again.
  for (int width : {900, 300, 1400, 200}) {
    SCOPED_TRACE(width);
    page->SetSize(wxSize(width, 400));
    guitest::Pump();
    wxString shown = text->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, guidance);  // nothing cut off, only wrapped
    EXPECT_LE(text->GetSize().x, page->GetClientSize().x - 10);
    // Line breaks must appear exactly when the unwrapped guidance is wider than the client width
    // less a 10-pixel margin. A wide page gets one line; a 200-pixel page gets several.
    EXPECT_EQ(text->GetLabel().Contains("\n"), text->GetTextExtent(guidance).x > page->GetClientSize().x - 10);
  }
}
