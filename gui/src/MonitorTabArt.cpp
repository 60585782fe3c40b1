/*
 * Builds the tab art's close-box bitmaps from SVG text in two colours, so the art's close box is
 * rendered from vector art at each screen scale; Clone copies the art, so the copy carries the
 * same close-box bundles.
 */
#include "MonitorTabArt.h"

#include <wx/bmpbndl.h>

namespace {

// A cross in a box, 16 by 16, in the given colour.
wxBitmapBundle CloseBox(const char* colour) {
  const wxString svg = wxString::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
      "<rect x=\"3.5\" y=\"3.5\" width=\"9\" height=\"9\" fill=\"none\" stroke=\"%s\" stroke-width=\"1\"/>"
      "<path d=\"M5.5 5.5 L10.5 10.5 M10.5 5.5 L5.5 10.5\" stroke=\"%s\" stroke-width=\"1.5\" "
      "stroke-linecap=\"round\"/></svg>",
      colour, colour);
  // The bundle renders the SVG at whatever scale a screen asks for, with 16 by 16 as its default
  // size.
  return wxBitmapBundle::FromSVG(svg.utf8_str(), wxSize(16, 16));
}

}  // namespace

MonitorTabArt::MonitorTabArt() {
  // The close-box bitmap members are not declared in this class, so they come from the base art;
  // assigning them here replaces the base art's close boxes, black when active and grey when
  // disabled.
  m_activeCloseBmp = CloseBox("#000000");
  m_disabledCloseBmp = CloseBox("#808080");
}

// Copy construction carries both close-box bundles into the clone.
wxAuiTabArt* MonitorTabArt::Clone() { return new MonitorTabArt(*this); }
