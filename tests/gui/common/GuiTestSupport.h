// Support for GUI tests that run under a private Xvfb: a wxApp started with
// wxEntryStart, toolkit assertions turned into test failures, and helpers to
// pump events until a condition holds.
#pragma once

#include <cstddef>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

namespace guitest {

// Processes pending events (CallAfter, queued events) and GTK/X11 events
// until pred() is true or timeoutMs passes. Returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Processes what is pending now, a few rounds.
void Pump(int rounds = 5);

// A picture of the window as the X server shows it (ImageMagick's `import`
// of the window's rectangle on the screen), saved at `path`: taken again,
// with events processed between tries, until the window fills the picture
// (FillsItsRectangle) and `drawn` accepts it, or timeoutMs passes. Returns
// the last picture (not IsOk() when none could be taken).
wxImage ScreenshotWhen(wxWindow* window, const wxString& path, const std::function<bool(const wxImage&)>& drawn,
                       int timeoutMs = 10000);

// False while the picture's bottom-right corner still shows the screen's
// black: the window is not yet at the place and size it was given there.
bool FillsItsRectangle(const wxImage& image);

// How many colours every 4th pixel of every 4th row of `area` (the whole
// image when empty) shows: a flat, undrawn area shows one or two.
size_t SampledColourCount(const wxImage& image, wxRect area = wxRect());

// True when the tests run inside the application's main loop
// (--in-main-loop on the command line).
bool InMainLoop();

// Set once by the test main.
void SetInMainLoop(bool inMainLoop);

}  // namespace guitest
