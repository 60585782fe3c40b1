/*
 * Builds the participant panel as the second step of two-step creation. Once the base wxPanel
 * exists, it stacks a scrollable GraphicalView above an "Entities" box, which holds a
 * fifteen-column entity list and a row of four check boxes. The sizer then sets the panel's size.
 * Every member pointer is assigned only here, so each one stays null until Create runs past its
 * first check. Of the columns, only the "Entity Id" column is kept in a member. Three boxes start
 * checked and "Show total stat" starts clear.
 */
#include "ParticipantStatusPanelBase.h"

#include "GraphicalView.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// Nothing to free here, because wxWidgets destroys the child windows created in Create along with
// the panel.
ParticipantStatusPanelBase::~ParticipantStatusPanelBase() = default;

bool ParticipantStatusPanelBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                        long style, const wxString& name) {
  // If the base creation fails, the method returns before any child is made, so every member is
  // left null.
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);

  // SetScrollRate(1, 1) makes each scroll unit one pixel in both directions. Scroll positions and
  // the virtual size are therefore measured straight in pixels.
  m_logicalView = new GraphicalView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                    wxASCII_STR(wxPanelNameStr));
  m_logicalView->SetScrollRate(1, 1);
  // The view and the Entities box below are both added with proportion 1, so they share spare
  // height equally. On a panel 400 pixels taller than needed, each gets 200 more.
  mainSizer->Add(m_logicalView, 1, wxEXPAND, 0);

  // Controls inside the box are created as children of GetStaticBox() rather than of the panel, so
  // they sit inside the static box window itself.
  wxStaticBoxSizer* entitiesSizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Entities"), wxVERTICAL);

  m_entityList = new wxDataViewListCtrl(entitiesSizer->GetStaticBox(), ID_ENTITY_LIST, wxDefaultPosition,
                                        wxDefaultSize, wxDV_ROW_LINES);
  // Columns are numbered in the order they are appended: Kind is 0, Entity Id is 1, Topic is 2,
  // and so on up to status at 14. Inert cells cannot be edited, and a width of -1 gives the
  // default width.
  m_entityList->AppendTextColumn("Kind", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  // This is the only column whose pointer is kept, so other code can reach the Entity Id column
  // directly instead of looking it up by its index, 1.
  m_entityIdColumn = m_entityList->AppendTextColumn("Entity Id", wxDATAVIEW_CELL_INERT, -1,
                                                    wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("Topic", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("Type", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("scount", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("ssize", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("rcount", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("rsize", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("unicast count", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("unicast bytes", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("multicast count", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("multicast bytes", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("shmem count", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("shmem bytes", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  m_entityList->AppendTextColumn("status", wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                                 wxDATAVIEW_COL_RESIZABLE);
  // Short enough that the options below it stay whole on a short page.
  m_entityList->SetMinSize(wxSize(-1, 60));
  entitiesSizer->Add(m_entityList, 1, wxEXPAND | wxALL, 6);

  wxBoxSizer* optionSizer = new wxBoxSizer(wxHORIZONTAL);
  // This adds a zero-size spacer with proportion 0 and border 0, so it takes no room in the row.
  optionSizer->Add(0, 0, 0, 0, 0);
  m_checkShowBuiltinEntity = new wxCheckBox(entitiesSizer->GetStaticBox(), ID_SHOW_BUILTIN_ENTITY,
                                            "Show builtin entity", wxDefaultPosition, wxDefaultSize, 0);
  // The builtin, entity id and disposed boxes start checked. "Show total stat" gets no SetValue
  // call, so it starts unchecked.
  m_checkShowBuiltinEntity->SetValue(true);
  optionSizer->Add(m_checkShowBuiltinEntity, 0, wxALL, 6);
  m_checkShowEntityId = new wxCheckBox(entitiesSizer->GetStaticBox(), ID_SHOW_ENTITY_ID, "Show entity id",
                                       wxDefaultPosition, wxDefaultSize, 0);
  m_checkShowEntityId->SetValue(true);
  optionSizer->Add(m_checkShowEntityId, 0, wxALL, 6);
  m_checkShowTotalStat = new wxCheckBox(entitiesSizer->GetStaticBox(), ID_SHOW_TOTAL_STAT, "Show total stat",
                                        wxDefaultPosition, wxDefaultSize, 0);
  optionSizer->Add(m_checkShowTotalStat, 0, wxALL, 6);
  m_checkShowDisposedEntity = new wxCheckBox(entitiesSizer->GetStaticBox(), ID_SHOW_DISPOSED_ENTITY,
                                             "Show disposed entity", wxDefaultPosition, wxDefaultSize, 0);
  m_checkShowDisposedEntity->SetValue(true);
  optionSizer->Add(m_checkShowDisposedEntity, 0, wxALL, 6);
  // The option row is added with proportion 0 and keeps its natural height. The list, with
  // proportion 1, takes all extra height inside the box.
  entitiesSizer->Add(optionSizer, 0, wxALL, 6);

  mainSizer->Add(entitiesSizer, 1, wxEXPAND | wxALL, 6);

  // SetSizerAndFit attaches the sizer and shrinks the panel to the sizer's minimum. That minimum
  // includes the list's 60-pixel minimum height plus the borders and the option row.
  SetSizerAndFit(mainSizer);
  return true;
}
