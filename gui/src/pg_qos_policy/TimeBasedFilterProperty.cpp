/*
 * Shows a time-based filter policy record in a property grid as an expandable row with one
 * minimum_separation duration child. The record lives in the row's variant: OnSetValue copies the
 * duration into the child, and ChildChanged writes an edited child value back. ValueToString
 * formats the duration of the record passed in with the child's formatter, so the summary follows
 * that value rather than the child's.
 */
#include "TimeBasedFilterProperty.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_TimeBasedFilterQosPolicy)

TimeBasedFilterProperty::TimeBasedFilterProperty(const wxString& label, const wxString& name,
                                                 const dds_TimeBasedFilterQosPolicy& value)
    : wxPGProperty(label, name),
      m_minimumSeparation(
          new DurationProperty("minimum_separation", wxPG_LABEL, dds_Duration_t{0, 0})) {
  // Added before SetValue so that the OnSetValue it triggers finds the child; it is child index 0.
  AddPrivateChild(m_minimumSeparation);
  wxVariant variant;
  variant << value;
  // Runs OnSetValue, replacing the child's {0, 0} start value with the record's
  // minimum_separation.
  SetValue(variant);
}

TimeBasedFilterProperty::~TimeBasedFilterProperty() = default;

void TimeBasedFilterProperty::OnSetValue() {
  const dds_TimeBasedFilterQosPolicy& value = dds_TimeBasedFilterQosPolicyRefFromVariant(m_value);
  {
    wxVariant duration;
    duration << value.minimum_separation;
    m_minimumSeparation->SetValue(duration);
  }
}

bool TimeBasedFilterProperty::StringToValue(wxVariant&, const wxString&, int) const {
  return false;
}

wxString TimeBasedFilterProperty::ValueToString(wxVariant& value, int) const {
  const dds_TimeBasedFilterQosPolicy& record = dds_TimeBasedFilterQosPolicyRefFromVariant(value);
  wxVariant field;
  // The field is wrapped in its own variant so that the child's formatter can turn it into text.
  field << record.minimum_separation;
  const wxString durationText = m_minimumSeparation->ValueToString(field, 0);
  return wxString::Format("{ minimum_separation: %s }", durationText);
}

wxVariant TimeBasedFilterProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                                wxVariant& childValue) const {
  dds_TimeBasedFilterQosPolicy& value = dds_TimeBasedFilterQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // The duration is copied out of the child's variant into the record held by thisValue, which
      // is returned.
      value.minimum_separation = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* TimeBasedFilterProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
