/*
 * Builds the domain page as a panel whose only child, a scrollable GraphicalView, fills it through
 * a vertical sizer; the view is kept in a protected member for a derived class.
 */
#include "DomainStatusPanelBase.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "GraphicalView.h"

DomainStatusPanelBase::~DomainStatusPanelBase() = default;

bool DomainStatusPanelBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name) {
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);
  m_graphicalView = new GraphicalView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxHSCROLL | wxVSCROLL, "panel");
  // Scrolls one pixel per step in each direction.
  m_graphicalView->SetScrollRate(1, 1);
  mainSizer->Add(m_graphicalView, 1, wxEXPAND, 0);

  SetSizerAndFit(mainSizer);
  return true;
}
