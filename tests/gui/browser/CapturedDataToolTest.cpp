// The main window's "Data Capture" tool: the captured-data dialog opens
// with the size and sample-list column widths the application remembers,
// and they are remembered again when it closes. They are kept in
// device-independent pixels, so that reopening the dialog on a scaled
// display (GDK_SCALE=2: this file also runs as the suite
// CapturedDataToolAtScale2) shows the same widths every time.
#include "AppTestHarness.h"
#include "CapturedDataListDialog.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/testing.h>

#include <cstdlib>
#include <functional>
#include <string>

#ifndef TOOL_SUITE
#define TOOL_SUITE CapturedDataTool
#endif
#define TOOL_TEST_(suite, name) TEST(suite, name)
#define TOOL_TEST(name) TOOL_TEST_(TOOL_SUITE, name)

namespace {

#ifdef TOOL_SCALE
// The toolkit reads the scale when it starts, before main().
const int scaleRequested = setenv("GDK_SCALE", wxSTRINGIZE(TOOL_SCALE), 1);
#endif

struct Geometry {
  wxSize size;
  int widths[3] = {0, 0, 0};
  bool operator==(const Geometry& o) const {
    return size == o.size && widths[0] == o.widths[0] && widths[1] == o.widths[1] && widths[2] == o.widths[2];
  }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.size.x << "x" << g.size.y << " [" << g.widths[0] << ", " << g.widths[1] << ", " << g.widths[2]
             << "]";
}

wxDataViewListCtrl* SampleList(wxDialog* dialog) { return dynamic_cast<wxDataViewListCtrl*>(dialog->FindWindow(6000)); }

Geometry Shown(wxDialog* dialog) {
  Geometry g;
  g.size = dialog->GetSize();
  for (unsigned c = 0; c < 3; ++c) g.widths[c] = SampleList(dialog)->GetColumn(c)->GetWidth();
  return g;
}

Geometry Remembered() {
  VaduzEdiMonitorApp& app = wxGetApp();
  Geometry g;
  g.size = app.GetSizeCapturedDataDialog();
  g.widths[0] = app.GetWidthCapturedDataDialogTopicCol();
  g.widths[1] = app.GetWidthCapturedDataDialogGuidCol();
  g.widths[2] = app.GetWidthCapturedDataDialogSeqCol();
  return g;
}

void Remember(const Geometry& g) {
  VaduzEdiMonitorApp& app = wxGetApp();
  app.SetSizeCapturedDataDialog(g.size);
  app.SetWidthCapturedDataDialogTopicCol(g.widths[0]);
  app.SetWidthCapturedDataDialogGuidCol(g.widths[1]);
  app.SetWidthCapturedDataDialogSeqCol(g.widths[2]);
}

// Answers the dialog the tool shows: shows it for real (its columns get
// their widths only on the screen), records what it looks like, lets
// `operate` act as the operator, and closes it.
class OperateBrowser : public wxExpectModalBase<CapturedDataListDialog> {
public:
  explicit OperateBrowser(std::function<void(CapturedDataListDialog*)> operate) : m_operate(std::move(operate)) {}

  mutable Geometry opened;
  mutable std::string title;

protected:
  int OnInvoked(CapturedDataListDialog* dialog) const override {
    title = std::string(dialog->GetTitle().utf8_str());
    dialog->Show();
    guitest::PumpUntil([&] { return SampleList(dialog)->GetColumn(0)->GetWidth() > 0; }, 3000);
    guitest::Pump(5);
    opened = Shown(dialog);
    if (m_operate) m_operate(dialog);
    dialog->Hide();
    return wxID_OK;
  }

private:
  std::function<void(CapturedDataListDialog*)> m_operate;
};

// The operator resizes the dialog and the three columns.
std::function<void(CapturedDataListDialog*)> Resize(const Geometry& to) {
  return [to](CapturedDataListDialog* dialog) {
    dialog->SetSize(to.size);
    for (unsigned c = 0; c < 3; ++c) SampleList(dialog)->GetColumn(c)->SetWidth(to.widths[c]);
    EXPECT_TRUE(guitest::PumpUntil([&] { return Shown(dialog) == to; }, 3000)) << Shown(dialog) << " not " << to;
  };
}

void ClickTool() {
  wxCommandEvent click(wxEVT_MENU, ID_CAPTURED_DATA_TOOL);
  guitest::Frame()->ProcessWindowEvent(click);
}

// The scale the run asked for is the one the window has.
void ExpectRequestedScale() {
  const char* requested = std::getenv("GDK_SCALE");
  const double scale = requested ? std::atof(requested) : 1.0;
  ASSERT_NE(guitest::Frame(), nullptr);
  EXPECT_EQ(guitest::Frame()->GetContentScaleFactor(), scale);
}

TOOL_TEST(RemembersSizeAndWidthsAndShowsThemAgainUnchanged) {
  ExpectRequestedScale();
  Geometry stored;
  stored.size = wxSize(700, 560);
  stored.widths[0] = 150;
  stored.widths[1] = 300;
  stored.widths[2] = 60;
  Remember(stored);

  Geometry resized;
  resized.size = wxSize(760, 600);
  resized.widths[0] = 180;
  resized.widths[1] = 320;
  resized.widths[2] = 70;
  OperateBrowser first(Resize(resized));
  wxTEST_DIALOG(ClickTool(), first);
  EXPECT_EQ(first.title, "Data capture");
  EXPECT_EQ(first.opened, stored) << "opened with the remembered size and widths";
  EXPECT_EQ(Remembered(), resized) << "what the operator left is remembered";

  // Opened and closed twice more without a change: nothing drifts.
  for (int round = 0; round < 2; ++round) {
    OperateBrowser again(nullptr);
    wxTEST_DIALOG(ClickTool(), again);
    EXPECT_EQ(again.opened, resized) << "round " << round;
    EXPECT_EQ(Remembered(), resized) << "round " << round;
  }
}

TOOL_TEST(WithNothingRememberedTheDialogKeepsItsOwnAndThatIsRemembered) {
  ExpectRequestedScale();
  Geometry unset;
  unset.size = wxSize(-1, -1);
  unset.widths[0] = unset.widths[1] = unset.widths[2] = -1;
  Remember(unset);
  OperateBrowser open(nullptr);
  wxTEST_DIALOG(ClickTool(), open);
  const wxSize own = guitest::Frame()->ConvertDialogToPixels(wxSize(320, 240));
  EXPECT_EQ(open.opened.size, own);
  for (int w : open.opened.widths) EXPECT_GT(w, 0);
  EXPECT_EQ(Remembered(), open.opened) << "-1 is never remembered once the dialog has been opened";

  // Only one of the two sizes set: the size is left alone.
  Geometry half = open.opened;
  half.size = wxSize(900, -1);
  Remember(half);
  OperateBrowser partly(nullptr);
  wxTEST_DIALOG(ClickTool(), partly);
  EXPECT_EQ(partly.opened.size, own);
}

}  // namespace
