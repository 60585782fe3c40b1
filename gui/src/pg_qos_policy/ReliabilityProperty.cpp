/*
 * Shows a reliability policy record in a property grid as an expandable row with a kind choice and
 * a max_blocking_time duration child. The record lives in the row's variant: OnSetValue copies its
 * fields into the children, ChildChanged writes an edited child back into the record by child
 * index, and the summary text is built from each child's stored value and its own formatter.
 */
#include "ReliabilityProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_ReliabilityQosPolicy)

namespace {

// Formats the child's stored value with the child's own ValueToString, so the result does not
// depend on how the child is displayed in a grid.
wxString CurrentText(wxPGProperty* child) {
  wxVariant value = child->GetValue();
  return child->ValueToString(value, 0);
}

}  // namespace

ReliabilityProperty::ReliabilityProperty(const wxString& label, const wxString& name,
                                         const dds_ReliabilityQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(new ReliabilityKindProperty("kind", "kind", dds_BEST_EFFORT_RELIABILITY_QOS)),
      m_maxBlockingTime(
          new DurationProperty("max_blocking_time", wxPG_LABEL, dds_Duration_t{0, 0})) {
  // The add order fixes the indexes ChildChanged uses: kind is 0, max_blocking_time is 1.
  AddPrivateChild(m_kind);
  AddPrivateChild(m_maxBlockingTime);
  wxVariant variant;
  variant << value;
  // SetValue triggers OnSetValue, replacing the children's start values with the record's fields.
  SetValue(variant);
}

ReliabilityProperty::~ReliabilityProperty() = default;

void ReliabilityProperty::OnSetValue() {
  const dds_ReliabilityQosPolicy& value = dds_ReliabilityQosPolicyRefFromVariant(m_value);
  // The enum child holds a long, so the kind goes through KindToLong.
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
  {
    wxVariant duration;
    duration << value.max_blocking_time;
    m_maxBlockingTime->SetValue(duration);
  }
}

bool ReliabilityProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString ReliabilityProperty::ValueToString(wxVariant&, int) const {
  // Both parts come from the children; the variant argument is not used, so the summary follows
  // the children's values.
  const wxString kindText = CurrentText(m_kind);
  const wxString blockingText = CurrentText(m_maxBlockingTime);
  wxString text("{ kind: ");
  text << kindText << ", "
       << "max_blocking_time: " << blockingText << " }";
  return text;
}

wxVariant ReliabilityProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                            wxVariant& childValue) const {
  dds_ReliabilityQosPolicy& value = dds_ReliabilityQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // SetKindFromLong converts the enum child's long back into the kind field.
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    case 1:
      // The duration is copied out of the child's variant into the record held by thisValue.
      value.max_blocking_time = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* ReliabilityProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
