/*
 * Shows a lifespan policy record in a property grid as an expandable row with one duration child.
 * The record lives in the row's variant: OnSetValue copies its duration into the child and
 * ChildChanged writes an edited child value back. The summary text is read from the child's
 * current display, not from the value passed in.
 */
#include "LifespanProperty.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_LifespanQosPolicy)

LifespanProperty::LifespanProperty(const wxString& label, const wxString& name,
                                   const dds_LifespanQosPolicy& value)
    : wxPGProperty(label, name),
      m_duration(new DurationProperty("duration", wxPG_LABEL, dds_Duration_t{0, 0})) {
  // Added before SetValue so that the OnSetValue it triggers finds the child; it is child index 0.
  AddPrivateChild(m_duration);
  wxVariant variant;
  variant << value;
  // Runs OnSetValue, replacing the child's {0, 0} start value with the record's duration.
  SetValue(variant);
}

LifespanProperty::~LifespanProperty() = default;

void LifespanProperty::OnSetValue() {
  const dds_LifespanQosPolicy& value = dds_LifespanQosPolicyRefFromVariant(m_value);
  {
    wxVariant duration;
    duration << value.duration;
    m_duration->SetValue(duration);
  }
}

bool LifespanProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString LifespanProperty::ValueToString(wxVariant&, int) const {
  // The variant argument is ignored; the text follows whatever value the child holds at the
  // moment.
  const wxString durationText = m_duration->GetValueAsString(0);
  return wxString::Format("{ duration: %s }", durationText);
}

wxVariant LifespanProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                         wxVariant& childValue) const {
  // The record inside thisValue is changed in place and returned; unknown indexes leave it
  // unchanged.
  dds_LifespanQosPolicy& value = dds_LifespanQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      value.duration = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* LifespanProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
