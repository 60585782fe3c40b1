/*
 * Builds the topic panel as a notebook with three pages, in this order: "graphical view",
 * "subscribe" and "entities". Each page is a plain panel with its own sizer, and one top sizer
 * makes the notebook fill this panel. The subscribe page puts a button row above a nested panel,
 * which holds a two-column grid of read-only writer guid and sequence number fields over a
 * multiline read-only sample box. The entities page is a six-column list, and every one of its
 * columns is kept in a member.
 */
#include "TopicStatusPanelBase.h"

#include "GraphicalView.h"

#include <wx/settings.h>
#include <wx/sizer.h>

TopicStatusPanelBase::~TopicStatusPanelBase() = default;

bool TopicStatusPanelBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                  long style, const wxString& name) {
  // On failure, the method returns before the notebook or any page exists, so every member is
  // still null.
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;

  wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);

  m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);

  // Page "graphical view".
  wxPanel* graphPanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  // Pages are added with select set to false, so adding a page does not ask the notebook to switch
  // to it.
  m_notebook->AddPage(graphPanel, "graphical view", false);
  graphPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* graphSizer = new wxBoxSizer(wxVERTICAL);
  m_graphicalView = new GraphicalView(graphPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
  // One scroll unit is one pixel, the same rate the participant panel's view uses.
  m_graphicalView->SetScrollRate(1, 1);
  graphSizer->Add(m_graphicalView, 1, wxEXPAND, 0);
  graphPanel->SetSizerAndFit(graphSizer);

  // Page "subscribe".
  wxPanel* subscribePanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_notebook->AddPage(subscribePanel, "subscribe", false);
  subscribePanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* subscribeSizer = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* buttonSizer = new wxBoxSizer(wxHORIZONTAL);
  // The button row is nested before its buttons are added. That is allowed, because a sizer's
  // layout is worked out at layout time, not when it is added.
  subscribeSizer->Add(buttonSizer, 0, wxALL, 6);
  m_btnSubscribe = new wxButton(subscribePanel, ID_BTN_SUBSCRIBE, "Subscribe", wxDefaultPosition, wxDefaultSize, 0);
  buttonSizer->Add(m_btnSubscribe, 0, 0, 0);
  m_btnUnsubscribe =
      new wxButton(subscribePanel, ID_BTN_UNSUBSCRIBE, "Unsubscribe", wxDefaultPosition, wxDefaultSize, 0);
  // Unsubscribe starts disabled and Subscribe starts enabled. Nothing in this method changes
  // either state afterwards.
  m_btnUnsubscribe->Enable(false);
  buttonSizer->Add(m_btnUnsubscribe, 0, 0, 0);

  wxPanel* samplePanel = new wxPanel(subscribePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  subscribeSizer->Add(samplePanel, 1, wxEXPAND, 0);
  wxBoxSizer* sampleSizer = new wxBoxSizer(wxVERTICAL);
  // The grid has two columns and zero gaps, and each Add fills the next cell from left to right.
  // So the order of calls, label then field, puts labels in column 0 and fields in column 1.
  // Column 1 is growable and the fields use wxEXPAND, so the fields take all extra width.
  wxFlexGridSizer* fieldSizer = new wxFlexGridSizer(2, 0, 0);
  fieldSizer->AddGrowableCol(1, 0);
  sampleSizer->Add(fieldSizer, 0, wxALL | wxEXPAND, 6);
  m_labelWriterGuid = new wxStaticText(samplePanel, wxID_ANY, "Writer guid", wxDefaultPosition, wxDefaultSize, 0);
  fieldSizer->Add(m_labelWriterGuid, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  m_textWriterGuid =
      new wxTextCtrl(samplePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  fieldSizer->Add(m_textWriterGuid, 0, wxALL | wxEXPAND, 6);
  m_labelSequenceNumber =
      new wxStaticText(samplePanel, wxID_ANY, "Sequence number", wxDefaultPosition, wxDefaultSize, 0);
  fieldSizer->Add(m_labelSequenceNumber, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  m_textSequenceNumber =
      new wxTextCtrl(samplePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  fieldSizer->Add(m_textSequenceNumber, 0, wxALL | wxEXPAND, 6);
  // The sample box is added to sampleSizer with proportion 1, so it gets all height below the
  // field grid. The nested panel in turn gets all height below the button row.
  m_textSample = new wxTextCtrl(samplePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
  sampleSizer->Add(m_textSample, 1, wxEXPAND, 0);
  samplePanel->SetSizerAndFit(sampleSizer);
  subscribePanel->SetSizerAndFit(subscribeSizer);

  // Page "entities".
  wxPanel* entitiesPanel = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_notebook->AddPage(entitiesPanel, "entities", false);
  entitiesPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* entitiesSizer = new wxBoxSizer(wxVERTICAL);
  m_entityList =
      new wxDataViewListCtrl(entitiesPanel, ID_ENTITY_LIST, wxDefaultPosition, wxDefaultSize, wxDV_ROW_LINES);
  entitiesSizer->Add(m_entityList, 1, wxEXPAND, 0);
  // One flags value is shared by all six columns, so every column is resizable. Changing it here
  // changes them all.
  const int columnFlags = wxDATAVIEW_COL_RESIZABLE;
  // Column indices follow the order of appending: Kind is 0, GUID 1, Reliability 2, Durability 3,
  // Ownerships 4 and Meta String 5.
  m_colKind = m_entityList->AppendTextColumn("Kind", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  m_colGuid = m_entityList->AppendTextColumn("GUID", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  m_colReliability =
      m_entityList->AppendTextColumn("Reliability", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  m_colDurability = m_entityList->AppendTextColumn("Durability", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  m_colOwnerships = m_entityList->AppendTextColumn("Ownerships", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  m_colMetaString =
      m_entityList->AppendTextColumn("Meta String", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT, columnFlags);
  entitiesPanel->SetSizerAndFit(entitiesSizer);

  topSizer->Add(m_notebook, 1, wxEXPAND, 0);
  // The notebook fills the panel, and the panel is shrunk to the size the three pages need.
  SetSizerAndFit(topSizer);
  return true;
}
