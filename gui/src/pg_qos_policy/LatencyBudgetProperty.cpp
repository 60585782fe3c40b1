/*
 * Shows a latency budget policy record in a property grid as an expandable row with one duration
 * child. The record lives in the row's variant: OnSetValue copies its duration into the child,
 * ChildChanged writes an edited child value back into the record, and ValueToString formats the
 * record's duration with the child's formatter. The row's own text cannot be typed into.
 */
#include "LatencyBudgetProperty.h"

// Provides the variant wrapping that the << operator and dds_LatencyBudgetQosPolicyRefFromVariant
// below rely on.
WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_LatencyBudgetQosPolicy)

LatencyBudgetProperty::LatencyBudgetProperty(const wxString& label, const wxString& name,
                                             const dds_LatencyBudgetQosPolicy& value)
    : wxPGProperty(label, name),
      m_duration(new DurationProperty("duration", wxPG_LABEL, dds_Duration_t{0, 0})) {
  // The child is added before SetValue so that OnSetValue, which SetValue triggers, finds it; it
  // becomes child index 0, the index ChildChanged dispatches on.
  AddPrivateChild(m_duration);
  wxVariant variant;
  variant << value;
  // Through OnSetValue this replaces the child's {0, 0} start value with the record's duration.
  SetValue(variant);
}

LatencyBudgetProperty::~LatencyBudgetProperty() = default;

void LatencyBudgetProperty::OnSetValue() {
  const dds_LatencyBudgetQosPolicy& value = dds_LatencyBudgetQosPolicyRefFromVariant(m_value);
  {
    wxVariant duration;
    duration << value.duration;
    m_duration->SetValue(duration);
  }
}

// Returning false means typed text never changes the record; edits arrive only through the child.
bool LatencyBudgetProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString LatencyBudgetProperty::ValueToString(wxVariant& value, int) const {
  const dds_LatencyBudgetQosPolicy& record = dds_LatencyBudgetQosPolicyRefFromVariant(value);
  // The conversion registered for wxAny makes this a "dds_Duration_t" variant.
  wxVariant field{wxAny(record.duration)};
  // The text comes from the record passed in, not from the child's stored value, so a pending
  // value is summarised correctly.
  const wxString durationText = m_duration->ValueToString(field, 0);
  return wxString::Format("{ duration: %s }", durationText);
}

wxVariant LatencyBudgetProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                              wxVariant& childValue) const {
  // The record is changed in place inside thisValue, which is then returned; any child index other
  // than 0 returns it unchanged.
  dds_LatencyBudgetQosPolicy& value = dds_LatencyBudgetQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      value.duration = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* LatencyBudgetProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
