/*
 * Shows a deadline record as an expandable grid row whose one child, a DurationProperty, edits the
 * period. SetValue runs OnSetValue, which copies the period into the child. ChildChanged copies an
 * edited period back into the record. The row's summary is built from the record using the child's
 * formatter, and the summary cannot be typed over.
 */
#include "DeadlineProperty.h"

// Provides the variant wrapper for the record, which supplies the << operator and
// dds_DeadlineQosPolicyRefFromVariant used below.
WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_DeadlineQosPolicy)

DeadlineProperty::DeadlineProperty(const wxString& label, const wxString& name,
                                   const dds_DeadlineQosPolicy& value)
    : wxPGProperty(label, name),
      m_period(new DurationProperty("period", wxPG_LABEL, dds_Duration_t{0, 0})) {
  AddPrivateChild(m_period);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

DeadlineProperty::~DeadlineProperty() = default;

void DeadlineProperty::OnSetValue() {
  const dds_DeadlineQosPolicy& value = dds_DeadlineQosPolicyRefFromVariant(m_value);
  {
    wxVariant duration;
    duration << value.period;
    m_period->SetValue(duration);
  }
}

// Returning false means typed text never changes the record, so edits arrive only through the
// period child.
bool DeadlineProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString DeadlineProperty::ValueToString(wxVariant& value, int) const {
  const dds_DeadlineQosPolicy& record = dds_DeadlineQosPolicyRefFromVariant(value);
  // The conversion registered for wxAny makes this a "dds_Duration_t" variant.
  wxVariant field{wxAny(record.period)};
  const wxString durationText = m_period->ValueToString(field, 0);
  return wxString::Format("{ period: %s }", durationText);
}

wxVariant DeadlineProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                         wxVariant& childValue) const {
  dds_DeadlineQosPolicy& value = dds_DeadlineQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    // Index 0 is the period, the only child added in the constructor.
    case 0:
      value.period = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* DeadlineProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
