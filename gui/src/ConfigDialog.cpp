/*
 * Wraps the generated settings controls in typed getters and setters: the minimum-separation spin
 * control is read and written as a millisecond filter, and the two check boxes as plain flags.
 */
#include "ConfigDialog.h"

#include <algorithm>

ConfigDialog::ConfigDialog(wxWindow* parent, int id) {
  Create(parent, id, wxEmptyString, wxDefaultPosition, wxSize(80, 80),
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog");
}

std::chrono::milliseconds ConfigDialog::GetTimeBasedFilter() const {
  // The spin control's integer is taken directly as a count of milliseconds, with no bound applied
  // on the way out.
  return std::chrono::milliseconds(static_cast<int32_t>(m_minimumSeparationSpinCtrl->GetValue()));
}

void ConfigDialog::SetTimeBasedFilter(std::chrono::milliseconds filter) {
  // Taken at the nearer bound of the control's range, also for counts that
  // do not fit a 32-bit number.
  const long long count = std::clamp<long long>(filter.count(), m_minimumSeparationSpinCtrl->GetMin(),
                                                m_minimumSeparationSpinCtrl->GetMax());
  // The narrowing cast keeps the value, because count already lies within the control's int
  // bounds.
  m_minimumSeparationSpinCtrl->SetValue(static_cast<int>(count));
}

bool ConfigDialog::IsBuiltinEntitiesShown() const { return m_builtinEntitiesCheckBox->GetValue(); }

void ConfigDialog::SetBuiltinEntitiesShown(bool shown) { m_builtinEntitiesCheckBox->SetValue(shown); }

bool ConfigDialog::IsDisposedEntitiesShown() const { return m_disposedEntitiesCheckBox->GetValue(); }

void ConfigDialog::SetDisposedEntitiesShown(bool shown) { m_disposedEntitiesCheckBox->SetValue(shown); }
