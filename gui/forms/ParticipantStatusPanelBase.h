// Layout of the participant page: the entity graph above the "Entities"
// box with the entity list and its four option check boxes. Written in the
// shape of generated layout code: created in two steps, a pointer to every
// control that other code fills, no logic of its own.
#pragma once

#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/panel.h>

class GraphicalView;

class ParticipantStatusPanelBase : public wxPanel {
public:
  enum {
    ID_ENTITY_LIST = 1000,
    ID_SHOW_BUILTIN_ENTITY = 6000,
    ID_SHOW_DISPOSED_ENTITY = 6001,
    ID_SHOW_ENTITY_ID = 6002,
    ID_SHOW_TOTAL_STAT = 6003,
  };

  ParticipantStatusPanelBase() = default;
  ~ParticipantStatusPanelBase() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = wxASCII_STR(wxPanelNameStr));

protected:
  GraphicalView* m_logicalView = nullptr;
  wxDataViewListCtrl* m_entityList = nullptr;
  wxDataViewColumn* m_entityIdColumn = nullptr;
  wxCheckBox* m_checkShowBuiltinEntity = nullptr;
  wxCheckBox* m_checkShowEntityId = nullptr;
  wxCheckBox* m_checkShowTotalStat = nullptr;
  wxCheckBox* m_checkShowDisposedEntity = nullptr;
};
