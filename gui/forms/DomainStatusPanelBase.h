// Layout of the domain page: a panel that holds the domain's graph. Written
// in the shape of generated layout code: created in two steps, no logic of
// its own.
#pragma once

#include <wx/panel.h>

class GraphicalView;

class DomainStatusPanelBase : public wxPanel {
public:
  DomainStatusPanelBase() = default;
  ~DomainStatusPanelBase() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = wxASCII_STR(wxPanelNameStr));

protected:
  GraphicalView* m_graphicalView = nullptr;
};
