// The spin control of the settings dialog's minimum separation. Typed text
// that is not a whole number of milliseconds ("abc", "", "-5", "12abc",
// "1.5") leaves the value the control had, instead of becoming 0 or the
// number it starts with; a whole number outside the range is taken at the
// nearer bound.
#pragma once

#include <wx/spinctrl.h>

class MinimumSeparationSpinCtrl : public wxSpinCtrl {
public:
  MinimumSeparationSpinCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                            const wxSize& size, long style, int min, int max, int initial);

  using wxSpinCtrl::SetValue;
  // Sets the value (taken at the nearer bound) and makes it the one that
  // text that is not a number leaves in place.
  void SetValue(int value);

  // The value that `text` gives within [min, max]: false when the text is
  // not a whole decimal number (blanks around it allowed); a larger number
  // gives max, a smaller one min.
  static bool ParseValue(wxString const& text, int min, int max, int* value);

#ifdef __WXGTK__
  // The toolkit's conversion of the typed text into the value.
  GTKInputResult GTKInput(double* value) const override;
#endif

private:
  void OnValueChanged(wxSpinEvent& event);

  // The value that text which is not a number keeps.
  int m_accepted;
};
