// A DDS length (signed 32-bit count, -1 meaning unlimited) shown as
// "LENGTH_UNLIMITED" or its decimal number. Its value is a long variant.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

class LengthProperty : public wxStringProperty {
 public:
  LengthProperty(const wxString& label, const wxString& name, int value);
  ~LengthProperty() override;

  static wxString ValueToString(int value);

  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
};
