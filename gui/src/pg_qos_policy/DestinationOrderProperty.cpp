/*
 * Shows a destination-order record as an expandable row with one kind child. SetValue runs
 * OnSetValue, which writes the record's kind into the child as a long. ChildChanged writes the
 * child's long back into the record's raw bits, so kind values the enumeration does not list pass
 * through unchanged. The summary is built from the record and formatted by the child.
 */
#include "DestinationOrderProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_DestinationOrderQosPolicy)

DestinationOrderProperty::DestinationOrderProperty(const wxString& label, const wxString& name,
                                                   const dds_DestinationOrderQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(
          new DestinationOrderKindProperty("kind", "kind", dds_DestinationOrderQosPolicyKind{})) {
  AddPrivateChild(m_kind);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

DestinationOrderProperty::~DestinationOrderProperty() = default;

void DestinationOrderProperty::OnSetValue() {
  const dds_DestinationOrderQosPolicy& value = dds_DestinationOrderQosPolicyRefFromVariant(m_value);
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
}

bool DestinationOrderProperty::StringToValue(wxVariant&, const wxString&, int) const {
  return false;
}

wxString DestinationOrderProperty::ValueToString(wxVariant& value, int) const {
  const dds_DestinationOrderQosPolicy& record = dds_DestinationOrderQosPolicyRefFromVariant(value);
  wxVariant field(KindToLong(record.kind));
  const wxString kindText = m_kind->ValueToString(field, 0);
  return wxString::Format("{ kind: %s }", kindText);
}

wxVariant DestinationOrderProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                                 wxVariant& childValue) const {
  dds_DestinationOrderQosPolicy& value = dds_DestinationOrderQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    // Index 0 is the only child; the kind stays a raw 32-bit value, so a long of 7 is stored as 7
    // even if no enumerator has that value.
    case 0:
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* DestinationOrderProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
