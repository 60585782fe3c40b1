/*
 * Keeps the control's last accepted value, updated by SetValue and by each spin event. On GTK,
 * typed text becomes a value through ParseValue, and falls back to that accepted value when the
 * text is not a whole number.
 */
#include "MinimumSeparationSpinCtrl.h"

#include <algorithm>

MinimumSeparationSpinCtrl::MinimumSeparationSpinCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                                     const wxPoint& pos, const wxSize& size, long style, int min,
                                                     int max, int initial)
    : wxSpinCtrl(parent, id, value, pos, size, style, min, max, initial), m_accepted(std::clamp(initial, min, max)) {
  Bind(wxEVT_SPINCTRL, &MinimumSeparationSpinCtrl::OnValueChanged, this);
}

void MinimumSeparationSpinCtrl::SetValue(int value) {
  wxSpinCtrl::SetValue(std::clamp(value, GetMin(), GetMax()));
  m_accepted = wxSpinCtrl::GetValue();
}

void MinimumSeparationSpinCtrl::OnValueChanged(wxSpinEvent& event) {
  m_accepted = event.GetPosition();
  event.Skip();
}

bool MinimumSeparationSpinCtrl::ParseValue(wxString const& text, int min, int max, int* value) {
  wxString trimmed = text;
  trimmed.Trim(true).Trim(false);
  if (trimmed.empty()) return false;
  for (wxUniChar c : trimmed) {
    if (c < '0' || c > '9') return false;
  }
  unsigned long long number = 0;
  // With max 1000, a digit string too long for 64 bits fails ToULongLong and gives 1000; "0" with
  // min 10 gives 10.
  if (!trimmed.ToULongLong(&number) || number > static_cast<unsigned long long>(std::max(max, 0))) {
    *value = max;  // also beyond what 64 bits hold
  } else {
    *value = std::max(static_cast<int>(number), min);
  }
  return true;
}

#ifdef __WXGTK__
wxSpinCtrl::GTKInputResult MinimumSeparationSpinCtrl::GTKInput(double* value) const {
  // Text the program set itself is the toolkit's business.
  const GTKInputResult result = wxSpinCtrl::GTKInput(value);
  if (result != GTKInput_Default) return result;
  int parsed = m_accepted;
  // When parsing fails, parsed still holds m_accepted, so "abc" restores the last accepted value.
  ParseValue(GetTextValue(), GetMin(), GetMax(), &parsed);
  *value = parsed;
  return GTKInput_Converted;
}
#endif
