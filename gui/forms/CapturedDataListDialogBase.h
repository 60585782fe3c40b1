// Layout of the captured-data dialog. Written in the shape of generated
// layout code: created in two steps, no logic of its own.
#pragma once

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

class CapturedDataListDialogBase : public wxDialog {
public:
  enum {
    ID_DATA_LIST = 6000,
  };

  CapturedDataListDialogBase() = default;
  ~CapturedDataListDialogBase() override;

  // `size` is given in dialog units (a -1 component stays -1).
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
              const wxString& name = wxASCII_STR(wxDialogNameStr));

protected:
  wxDataViewColumn* m_colTypeName = nullptr;
  wxDataViewColumn* m_colDomain = nullptr;
  wxDataViewColumn* m_colOwnership = nullptr;
  wxDataViewColumn* m_colDataTopic = nullptr;
  wxDataViewColumn* m_colWriterGuid = nullptr;
  wxDataViewColumn* m_colSeq = nullptr;
  wxDataViewColumn* m_colTopic = nullptr;
  wxDataViewListCtrl* m_dataList = nullptr;
  wxDataViewListCtrl* m_topicList = nullptr;
  wxNotebook* m_captureNotebook = nullptr;
  wxSplitterWindow* m_splitter = nullptr;
  wxStaticText* m_labelSeq = nullptr;
  wxTextCtrl* m_textData = nullptr;
  wxTextCtrl* m_textSeq = nullptr;
  wxToggleButton* m_btnPause = nullptr;
};
