/*
 * Builds a dialog with three labelled choices, reliability, durability and ownership, laid out in
 * a two-column grid above an OK/Cancel row with a separator. Each choice starts on its first
 * entry. Selection indices follow the order of appending: reliability and ownership give 0 or 1,
 * and durability gives 0 to 3.
 */
#include "TopicSubscriptionDialogBase.h"

#include <wx/sizer.h>

TopicSubscriptionDialogBase::~TopicSubscriptionDialogBase() = default;

bool TopicSubscriptionDialogBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;

  wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);
  // The grid has two columns, label and choice, with no gaps. Column 1 is growable, so the choices
  // take any extra width.
  wxFlexGridSizer* gridSizer = new wxFlexGridSizer(2, 0, 0);
  gridSizer->AddGrowableCol(1, 0);

  m_labelReliability = new wxStaticText(this, wxID_ANY, "Reliability", wxDefaultPosition, wxDefaultSize, 0);
  gridSizer->Add(m_labelReliability, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  m_choiceReliability = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  m_choiceReliability->Append("BEST_EFFORT");
  m_choiceReliability->Append("RELIABILE");
  // Setting selection 0 means GetSelection never returns wxNOT_FOUND, even if the user picks
  // nothing.
  m_choiceReliability->SetSelection(0);
  gridSizer->Add(m_choiceReliability, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 6);

  m_labelDurability = new wxStaticText(this, wxID_ANY, "Durability", wxDefaultPosition, wxDefaultSize, 0);
  gridSizer->Add(m_labelDurability, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  m_choiceDurability = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  m_choiceDurability->Append("VOLATILE");
  m_choiceDurability->Append("TRANSIENT_LOCAL");
  m_choiceDurability->Append("TRANSIENT");
  m_choiceDurability->Append("PERSISTENT");
  m_choiceDurability->SetSelection(0);
  gridSizer->Add(m_choiceDurability, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 6);

  m_labelOwnership = new wxStaticText(this, wxID_ANY, "Ownership", wxDefaultPosition, wxDefaultSize, 0);
  gridSizer->Add(m_labelOwnership, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  m_choiceOwnership = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  m_choiceOwnership->Append("SHARED");
  m_choiceOwnership->Append("EXCLUSIVE");
  m_choiceOwnership->SetSelection(0);
  gridSizer->Add(m_choiceOwnership, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 6);

  topSizer->Add(gridSizer, 0, wxALL, 6);
  // The standard sizer creates buttons with wxID_OK and wxID_CANCEL, so a modal run of the dialog
  // ends with one of those IDs.
  topSizer->Add(CreateSeparatedSizer(CreateStdDialogButtonSizer(wxOK | wxCANCEL)), 0, wxALL | wxEXPAND, 6);

  SetSizerAndFit(topSizer);
  // Centring comes after SetSizerAndFit, so it uses the dialog's final size.
  Centre(wxBOTH);
  return true;
}
