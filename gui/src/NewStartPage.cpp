#include "NewStartPage.h"

#include "MonitorFrameBase.h"

#include <gio/gio.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

extern "C" {
#include "gresource.h"
}

namespace {

const char* const GUIDANCE = "Please click the button below when you want to start monitoring.";
const int BORDER = 5;

// A PNG picture of the compiled-in bundle; an empty bitmap when it does not
// decode.
wxBitmap BundlePicture(const char* path) {
  wxBitmap picture;
  if (GBytes* bytes =
          g_resource_lookup_data(gresource_get_resource(), path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) picture = wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0);
    g_bytes_unref(bytes);
  }
  return picture;
}

}  // namespace

NewStartPage::NewStartPage(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  // The picture at 128 pixels and, for screens at twice the scale, at 256.
  wxVector<wxBitmap> pictures;
  for (const wxBitmap& picture : {BundlePicture(MONITOR_RESOURCE_PNG), BundlePicture(MONITOR_RESOURCE_PNG_2X)}) {
    if (picture.IsOk()) pictures.push_back(picture);
  }
  const wxBitmapBundle picture = pictures.empty() ? wxBitmapBundle() : wxBitmapBundle::FromBitmaps(pictures);

  wxStaticBitmap* bitmap = new wxStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0);
  wxStaticText* text = new wxStaticText(this, wxID_ANY, GUIDANCE, wxDefaultPosition, wxDefaultSize, 0);
  m_newDomainButton = new wxButton(this, wxID_OK, "New Domain", wxDefaultPosition, wxDefaultSize, 0);

  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bitmap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, BORDER);
  column->Add(text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, BORDER);
  column->Add(m_newDomainButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, BORDER);
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(column, 1, wxEXPAND, 0);
  SetSizer(row);

  // The guidance wraps to the page's width, so that none of it is cut off
  // on a narrow page.
  Bind(wxEVT_SIZE, [this, text](wxSizeEvent& event) {
    const int width = GetClientSize().x - 2 * BORDER;
    text->SetLabel(GUIDANCE);
    if (width > 0 && text->GetBestSize().x > width) text->Wrap(width);
    Layout();
    event.Skip();
  });

  m_newDomainButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The frame's add-domain command takes the same menu id as the toolbar tool.
    wxCommandEvent command(wxEVT_MENU, ID_NEW_DOMAIN_TOOL);
    ProcessWindowEvent(command);
  });
}
