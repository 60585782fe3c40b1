/*
 * Implements the event-pumping and screenshot helpers. PumpUntil and Pump alternate
 * ProcessPendingEvents (queued events and CallAfter work) with wxYield (toolkit events).
 * ScreenshotWhen drives PumpUntil with a predicate that retakes the picture through ImageMagick's
 * import each round and accepts it only through FillsItsRectangle and the caller's check. The
 * in-main-loop flag is a plain global that the test main sets once.
 */
#include "GuiTestSupport.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

namespace guitest {

namespace {
bool g_inMainLoop = false;
}  // namespace

// pred is checked before any pumping, so a condition that already holds returns at once; past the
// deadline it is evaluated once more, so a change from the last round still counts. With the 5 ms
// sleep, a 5000 ms timeout allows at most about a thousand rounds.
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

wxImage ScreenshotWhen(wxWindow* window, const wxString& path, const std::function<bool(const wxImage&)>& drawn,
                       int timeoutMs) {
  wxImage shot;
  PumpUntil(
      [&] {
        if (wxFileExists(path)) wxRemoveFile(path);  // a missing file would be logged as an error
        const wxRect r = window->GetScreenRect();
        const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"", r.width,
                                                  r.height, r.x, r.y, path);
        // A failed command yields an empty wxImage, which fails IsOk() and makes the predicate try
        // again next round.
        shot = std::system(command.utf8_str()) == 0 ? wxImage(path, wxBITMAP_TYPE_PNG) : wxImage();
        return shot.IsOk() && FillsItsRectangle(shot) && drawn(shot);
      },
      timeoutMs);
  return shot;
}

bool FillsItsRectangle(const wxImage& image) {
  // Only the last 8 by 8 pixels are examined (fewer when the image is smaller); any non-black
  // pixel there counts as filled.
  for (int y = std::max(0, image.GetHeight() - 8); y < image.GetHeight(); ++y) {
    for (int x = std::max(0, image.GetWidth() - 8); x < image.GetWidth(); ++x) {
      if (image.GetRed(x, y) || image.GetGreen(x, y) || image.GetBlue(x, y)) return true;
    }
  }
  return false;
}

size_t SampledColourCount(const wxImage& image, wxRect area) {
  // wxRect's GetRight and GetBottom are inclusive, so the strict < loops skip the last column and
  // row; for example, a 10 by 10 image samples x and y at 0, 4 and 8.
  if (area.IsEmpty()) area = wxRect(image.GetSize());
  area.Intersect(wxRect(image.GetSize()));
  std::set<unsigned long> colours;
  for (int y = area.y; y < area.GetBottom(); y += 4) {
    for (int x = area.x; x < area.GetRight(); x += 4) {
      // Each sample packs red, green and blue into one 24-bit value, so the set's size is the
      // number of distinct colours seen.
      colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
    }
  }
  return colours.size();
}

bool InMainLoop() { return g_inMainLoop; }

void SetInMainLoop(bool inMainLoop) { g_inMainLoop = inMainLoop; }

}  // namespace guitest
