/*
 * Edits a length as text: the constructor stores the int through SetValueFromInt, display goes
 * through the static formatter, and typed text is parsed back into a long variant.
 */
#include "LengthProperty.h"

#include <cstdint>

LengthProperty::LengthProperty(const wxString& label, const wxString& name, int value)
    : wxStringProperty(label, name, wxEmptyString) {
  SetValueFromInt(value, 0);
}

LengthProperty::~LengthProperty() = default;

wxString LengthProperty::ValueToString(int value) {
  if (value == -1) return "LENGTH_UNLIMITED";
  return wxString::Format("%d", value);
}

// Matching is case-insensitive, so "length_unlimited" gives -1; other text must parse whole as
// base 10, so "42" gives 42 while "4x" returns false and leaves variant as it was.
bool LengthProperty::StringToValue(wxVariant& variant, const wxString& text, int) const {
  wxString upper(text);
  upper.MakeUpper();
  long number = 0;
  if (upper == "LENGTH_UNLIMITED") {
    number = -1;
  } else {
    long parsed = 0;  // ToLong may write a partial number before failing
    if (!upper.ToLong(&parsed, 10)) return false;
    number = parsed;
  }
  variant = wxVariant(number);
  return true;
}

wxString LengthProperty::ValueToString(wxVariant& value, int) const {
  // The long is cut to 32 bits first, so a stored -1 still shows as LENGTH_UNLIMITED.
  return ValueToString(static_cast<int>(static_cast<int32_t>(value.GetLong())));
}
