// The first page of the main window's page notebook: a picture, one line of
// guidance and a "New Domain" button that does what the toolbar tool does.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>

class NewStartPage : public wxPanel {
public:
  NewStartPage(wxWindow* parent, int id);
  ~NewStartPage() override = default;

private:
  wxButton* m_newDomainButton = nullptr;
};
