/*
 * Shows a durability record as an expandable row with one kind child. SetValue runs OnSetValue,
 * which writes the record's kind into the child. ChildChanged stores the child's value back into
 * the record as its raw 32-bit kind.
 */
#include "DurabilityProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_DurabilityQosPolicy)

namespace {

// Formats a child's own current value with that child's formatter.
wxString CurrentText(wxPGProperty* child) {
  wxVariant value = child->GetValue();
  return child->ValueToString(value, 0);
}

}  // namespace

DurabilityProperty::DurabilityProperty(const wxString& label, const wxString& name,
                                       const dds_DurabilityQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(new DurabilityKindProperty("kind", "kind", dds_DurabilityQosPolicyKind{})) {
  AddPrivateChild(m_kind);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

DurabilityProperty::~DurabilityProperty() = default;

void DurabilityProperty::OnSetValue() {
  const dds_DurabilityQosPolicy& value = dds_DurabilityQosPolicyRefFromVariant(m_value);
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
}

bool DurabilityProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

// The variant passed in is ignored; the summary follows the kind child's current value, which the
// last OnSetValue or edit put there.
wxString DurabilityProperty::ValueToString(wxVariant&, int) const {
  const wxString kindText = CurrentText(m_kind);
  wxString text("{ kind: ");
  text << kindText << " }";
  return text;
}

wxVariant DurabilityProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                           wxVariant& childValue) const {
  dds_DurabilityQosPolicy& value = dds_DurabilityQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // SetKindFromLong keeps the raw bits, so an unlisted kind survives the round trip.
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* DurabilityProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
