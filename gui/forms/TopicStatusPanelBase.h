// Layout of the topic page: a notebook with the graph, the capture controls
// with the newest captured sample, and the list of the topic's endpoints.
// Written in the shape of generated layout code: created in two steps, no
// logic of its own.
#pragma once

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class GraphicalView;

class TopicStatusPanelBase : public wxPanel {
public:
  enum {
    ID_BTN_SUBSCRIBE = 6000,
    ID_BTN_UNSUBSCRIBE = 6001,
    ID_ENTITY_LIST = 6002,
  };

  TopicStatusPanelBase() = default;
  ~TopicStatusPanelBase() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = wxASCII_STR(wxPanelNameStr));

protected:
  GraphicalView* m_graphicalView = nullptr;
  wxButton* m_btnSubscribe = nullptr;
  wxButton* m_btnUnsubscribe = nullptr;
  wxDataViewColumn* m_colReliability = nullptr;
  wxDataViewColumn* m_colDurability = nullptr;
  wxDataViewColumn* m_colOwnerships = nullptr;
  wxDataViewColumn* m_colKind = nullptr;
  wxDataViewColumn* m_colMetaString = nullptr;
  wxDataViewColumn* m_colGuid = nullptr;
  wxDataViewListCtrl* m_entityList = nullptr;
  wxNotebook* m_notebook = nullptr;
  wxStaticText* m_labelSequenceNumber = nullptr;
  wxStaticText* m_labelWriterGuid = nullptr;
  wxTextCtrl* m_textSequenceNumber = nullptr;
  wxTextCtrl* m_textSample = nullptr;
  wxTextCtrl* m_textWriterGuid = nullptr;
};
