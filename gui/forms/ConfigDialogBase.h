// Layout of the settings dialog. Written in the shape of generated layout
// code: created in two steps, no logic of its own.
#pragma once

#include "MinimumSeparationSpinCtrl.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/propdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

class ConfigDialogBase : public wxPropertySheetDialog {
public:
  enum {
    ID_BUILTIN_ENTITIES_CHECKBOX = 6000,
    ID_DISPOSED_ENTITIES_CHECKBOX = 6001,
  };

  ConfigDialogBase() = default;
  ~ConfigDialogBase() override = default;

  bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
              const wxString& name = wxASCII_STR(wxDialogNameStr));

protected:
  wxCheckBox* m_builtinEntitiesCheckBox = nullptr;
  wxCheckBox* m_disposedEntitiesCheckBox = nullptr;
  MinimumSeparationSpinCtrl* m_minimumSeparationSpinCtrl = nullptr;
  wxStaticText* m_minimumSeparationText = nullptr;
};
