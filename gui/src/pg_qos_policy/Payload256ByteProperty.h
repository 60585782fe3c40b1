// A user data or group data row. Its text shows the bytes as a count, as
// UTF-8 text or as hexadecimal numbers; the row's button chooses the mode.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Payload256Byte.h"

WX_PG_DECLARE_VARIANT_DATA(Payload256Byte)

class Payload256ByteProperty : public wxEditorDialogProperty {
 public:
  Payload256ByteProperty(const wxString& label, const wxString& name, const Payload256Byte& value);
  ~Payload256ByteProperty() override;

  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  const wxPGEditor* DoGetEditorClass() const override;
  // Pops up the display-mode menu over pg; value stays as it is.
  bool DisplayEditorDialog(wxPropertyGrid* pg, wxVariant& value) override;

 private:
  int m_displayMode;  // 0 byte count, 1 UTF-8 text, 2 hexadecimal numbers
};
