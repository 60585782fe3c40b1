/*
 * Shows an ownership policy record in a property grid as an expandable row with a single kind
 * child. The record lives in the row's variant: OnSetValue copies the kind into the child as a
 * long, and ChildChanged converts an edited child value back into the record's kind. Typed text on
 * the row itself is rejected.
 */
#include "OwnershipProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_OwnershipQosPolicy)

OwnershipProperty::OwnershipProperty(const wxString& label, const wxString& name,
                                     const dds_OwnershipQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(new OwnershipKindProperty("kind", "kind", dds_OwnershipQosPolicyKind{})) {
  // Added before SetValue so that the OnSetValue it triggers finds the child; it is child index 0.
  AddPrivateChild(m_kind);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

OwnershipProperty::~OwnershipProperty() = default;

void OwnershipProperty::OnSetValue() {
  const dds_OwnershipQosPolicy& value = dds_OwnershipQosPolicyRefFromVariant(m_value);
  // KindToLong gives the long that the enum child's values are matched against.
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
}

bool OwnershipProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString OwnershipProperty::ValueToString(wxVariant&, int) const {
  // The variant argument is ignored; the text is whatever the child shows at the moment.
  const wxString kindText = m_kind->GetValueAsString(0);
  return wxString::Format("{ kind: %s }", kindText);
}

wxVariant OwnershipProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                          wxVariant& childValue) const {
  dds_OwnershipQosPolicy& value = dds_OwnershipQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // SetKindFromLong writes the child's long back into the record held by thisValue, which is
      // then returned.
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* OwnershipProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
