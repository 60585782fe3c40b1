/*
 * Builds the captured-data dialog in its two-step Create: a notebook whose Data page splits a
 * pausable list of captured samples (topic, writer GUID, sequence number) from read-only sequence
 * and content boxes, and whose Topic page lists domain, topic, type name and ownership. Every
 * control and column is kept in a protected member for a derived class to fill and bind, and
 * Create must return true before any of them is used.
 */
#include "CapturedDataListDialogBase.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

// Stays empty because the member pointers do not own their controls: wx destroys them as children
// of the dialog.
CapturedDataListDialogBase::~CapturedDataListDialogBase() = default;

bool CapturedDataListDialogBase::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                        const wxPoint& pos, const wxSize& size, long style,
                                        const wxString& name) {
  // Dialog units need a font: the parent's when there is one, otherwise the
  // dialog's own once it exists.
  const bool convertLater = parent == nullptr && size != wxDefaultSize;
  const wxSize pixels = parent != nullptr ? parent->ConvertDialogToPixels(size) : wxDefaultSize;
  if (!wxDialog::Create(parent, id, title, pos, convertLater ? wxDefaultSize : pixels, style, name)) return false;
  if (convertLater) SetSize(ConvertDialogToPixels(size));

  wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);

  m_captureNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);

  wxPanel* dataPage = new wxPanel(m_captureNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  dataPage->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* dataSizer = new wxBoxSizer(wxVERTICAL);

  // The initial width of 200 dialog units is scaled by the data page's font, and the -1 height is
  // left to the sizer.
  m_splitter = new wxSplitterWindow(dataPage, wxID_ANY, wxDefaultPosition,
                                    dataPage->ConvertDialogToPixels(wxSize(200, -1)), wxSP_3D | wxSP_LIVE_UPDATE);
  // With gravity 0 every resize goes to the right pane, so the list keeps its width.
  m_splitter->SetSashGravity(0.0);
  m_splitter->SetMinimumPaneSize(150);

  wxPanel* leftPane = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  wxBoxSizer* leftSizer = new wxBoxSizer(wxVERTICAL);
  // Sits above the list at its natural height, stretched to the pane's width with a 6-pixel
  // border.
  m_btnPause = new wxToggleButton(leftPane, wxID_ANY, "Pause", wxDefaultPosition, wxDefaultSize, 0);
  m_btnPause->SetValue(false);
  leftSizer->Add(m_btnPause, 0, wxEXPAND | wxALL, 6);
  // Given the fixed ID_DATA_LIST (6000), so events from this list can be told apart by ID.
  m_dataList = new wxDataViewListCtrl(leftPane, ID_DATA_LIST, wxDefaultPosition, wxDefaultSize, wxDV_ROW_LINES);
  // Columns take the default width (-1), are resizable and are not editable; the returned column
  // pointers are kept so cells can be addressed per column.
  m_colDataTopic = m_dataList->AppendTextColumn("Topic", wxDATAVIEW_CELL_INERT, -1,
                                                static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  m_colWriterGuid = m_dataList->AppendTextColumn("Writer Guid", wxDATAVIEW_CELL_INERT, -1,
                                                 static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  m_colSeq = m_dataList->AppendTextColumn("Seq", wxDATAVIEW_CELL_INERT, -1, static_cast<wxAlignment>(wxALIGN_LEFT),
                                          wxDATAVIEW_COL_RESIZABLE);
  // Proportion 1 gives the list all the height left under the button.
  leftSizer->Add(m_dataList, 1, wxEXPAND, 0);
  leftPane->SetSizerAndFit(leftSizer);

  wxPanel* rightPane = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  wxBoxSizer* rightSizer = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* seqSizer = new wxBoxSizer(wxHORIZONTAL);
  m_labelSeq = new wxStaticText(rightPane, wxID_ANY, "seq", wxDefaultPosition, wxDefaultSize, 0);
  seqSizer->Add(m_labelSeq, 0, wxALIGN_CENTER, 0);
  m_textSeq = new wxTextCtrl(rightPane, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  // Proportion 1 lets the sequence box take the rest of the row beside its label.
  seqSizer->Add(m_textSeq, 1, wxALIGN_BOTTOM | wxLEFT | wxRIGHT, 6);
  rightSizer->Add(seqSizer, 0, wxEXPAND, 0);
  m_textData = new wxTextCtrl(rightPane, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
  rightSizer->Add(m_textData, 1, wxEXPAND, 0);

  // Sash position 0 places the sash at the splitter's default, halfway across.
  m_splitter->SplitVertically(leftPane, rightPane, 0);
  rightPane->SetSizerAndFit(rightSizer);
  dataSizer->Add(m_splitter, 1, wxEXPAND, 0);
  dataPage->SetSizerAndFit(dataSizer);
  m_captureNotebook->AddPage(dataPage, "Data", false);

  wxPanel* topicPage = new wxPanel(m_captureNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  topicPage->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* topicSizer = new wxBoxSizer(wxVERTICAL);
  m_topicList = new wxDataViewListCtrl(topicPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_ROW_LINES);
  m_colDomain = m_topicList->AppendTextColumn("Domain", wxDATAVIEW_CELL_INERT, -1,
                                              static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  m_colTopic = m_topicList->AppendTextColumn("Topic", wxDATAVIEW_CELL_INERT, -1,
                                             static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  m_colTypeName = m_topicList->AppendTextColumn("Type name", wxDATAVIEW_CELL_INERT, -1,
                                                static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  m_colOwnership = m_topicList->AppendTextColumn("Ownership", wxDATAVIEW_CELL_INERT, -1,
                                                 static_cast<wxAlignment>(wxALIGN_LEFT), wxDATAVIEW_COL_RESIZABLE);
  topicSizer->Add(m_topicList, 1, wxEXPAND | wxALL, 6);
  topicPage->SetSizerAndFit(topicSizer);
  m_captureNotebook->AddPage(topicPage, "Topic", false);

  mainSizer->Add(m_captureNotebook, 1, wxEXPAND, 0);
  // A standard OK button below a separator line; wxID_OK closes the dialog through wxDialog's
  // default handling.
  mainSizer->Add(CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
  SetSizer(mainSizer);

  // The user cannot shrink the dialog below 240 by 240 dialog units.
  SetMinSize(ConvertDialogToPixels(wxSize(240, 240)));
  Centre(wxBOTH);
  return true;
}
