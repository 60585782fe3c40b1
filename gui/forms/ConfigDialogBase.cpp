/*
 * Builds the settings dialog as a notebook-style property sheet with two pages: Visibility holds
 * checkboxes for showing builtin and disposed entities, and Data Capture holds a spin control for
 * a minimum separation in milliseconds with a fixed explanation beside it. The controls live in
 * protected members for a derived class to read and set, and nothing here loads or stores their
 * values.
 */
#include "ConfigDialogBase.h"

#include <wx/bookctrl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

bool ConfigDialogBase::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style, const wxString& name) {
  // Must come before the base Create, which makes a book control of the style set here.
  SetSheetStyle(wxPROPSHEET_NOTEBOOK);
  if (!wxPropertySheetDialog::Create(parent, id, title, pos, size, style, name)) return false;
  // OK and Cancel are added below the book only once the sheet exists.
  CreateButtons(wxOK | wxCANCEL);

  wxPanel* visibilityPanel = new wxPanel(GetBookCtrl(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL);
  visibilityPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* visibilitySizer = new wxBoxSizer(wxVERTICAL);
  // The fixed IDs 6000 and 6001 let each checkbox's events be bound separately, and wxCHK_2STATE
  // rules out an undetermined third state.
  m_builtinEntitiesCheckBox = new wxCheckBox(visibilityPanel, ID_BUILTIN_ENTITIES_CHECKBOX,
                                             "Show Builtin Entities", wxDefaultPosition,
                                             wxDefaultSize, wxCHK_2STATE);
  visibilitySizer->Add(m_builtinEntitiesCheckBox, 0, wxALL, 6);
  m_disposedEntitiesCheckBox = new wxCheckBox(visibilityPanel, ID_DISPOSED_ENTITIES_CHECKBOX,
                                              "Show Disposed Entities", wxDefaultPosition,
                                              wxDefaultSize, wxCHK_2STATE);
  visibilitySizer->Add(m_disposedEntitiesCheckBox, 0, wxALL, 6);
  visibilityPanel->SetSizer(visibilitySizer);
  visibilityPanel->Layout();
  visibilitySizer->Fit(visibilityPanel);
  GetBookCtrl()->AddPage(visibilityPanel, "Visibility", false);

  wxPanel* capturePanel = new wxPanel(GetBookCtrl(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxTAB_TRAVERSAL);
  wxBoxSizer* captureSizer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer* separationSizer =
      new wxStaticBoxSizer(new wxStaticBox(capturePanel, wxID_ANY, "minimum_separation (millisecond)"),
                           wxVERTICAL);
  // The box is at least as wide as its label and the frame's margins, which
  // the toolkit does not count: a narrower box cuts the label off.
  wxStaticBox* separationBox = separationSizer->GetStaticBox();
  separationSizer->SetMinSize(
      wxSize(separationBox->GetTextExtent(separationBox->GetLabel()).x + separationBox->FromDIP(24), -1));
  // Parented to the static box, like all of the box sizer's contents; the value runs from 0 to
  // 1000000 milliseconds and starts at 0.
  m_minimumSeparationSpinCtrl =
      new MinimumSeparationSpinCtrl(separationSizer->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000000, 0);
  separationSizer->Add(m_minimumSeparationSpinCtrl, 0, wxALL | wxEXPAND, 6);
  // The explanation is hard-broken into short lines with newline characters.
  m_minimumSeparationText = new wxStaticText(
      separationSizer->GetStaticBox(), wxID_ANY,
      "Minimum separation in\nthe time-based filter QoS\nrelated to the DataReader\ncreated by the "
        "monitor\nfor capturing data.\n\nThis setting only applies to\ndata captures created afterward.",
      wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  m_minimumSeparationText->Wrap(16);
  separationSizer->Add(m_minimumSeparationText, 1, wxALL | wxEXPAND, 6);
  // Proportion 1 with wxEXPAND lets the box fill the page.
  captureSizer->Add(separationSizer, 1, wxALL | wxEXPAND, 6);
  capturePanel->SetSizer(captureSizer);
  capturePanel->Layout();
  captureSizer->Fit(capturePanel);
  GetBookCtrl()->AddPage(capturePanel, "Data Capture", false);

  SetMinSize(ConvertDialogToPixels(wxSize(20, 20)));
  // Fit sizes the dialog to its pages, then LayoutDialog lays the sheet out and centres it with
  // wxBOTH.
  Fit();
  LayoutDialog(wxBOTH);
  return true;
}
