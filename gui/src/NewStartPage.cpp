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

NewStartPage::NewStartPage(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  wxBitmap picture;
  if (GBytes* bytes = g_resource_lookup_data(gresource_get_resource(), MONITOR_RESOURCE_PNG,
                                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) picture = wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0);
    g_bytes_unref(bytes);
  }

  wxStaticBitmap* bitmap = new wxStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0);
  wxStaticText* text =
      new wxStaticText(this, wxID_ANY, "Please click the button below when you want to start monitoring.",
                       wxDefaultPosition, wxDefaultSize, 0);
  m_newDomainButton = new wxButton(this, wxID_OK, "New Domain", wxDefaultPosition, wxDefaultSize, 0);

  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bitmap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  column->Add(text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  column->Add(m_newDomainButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(column, 1, wxEXPAND, 0);
  SetSizer(row);

  m_newDomainButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The frame's add-domain command takes the same menu id as the toolbar tool.
    wxCommandEvent command(wxEVT_MENU, ID_NEW_DOMAIN_TOOL);
    ProcessWindowEvent(command);
  });
}
