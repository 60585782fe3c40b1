/*
 * Shows a liveliness policy record in a property grid as an expandable row with a kind choice and
 * a lease_duration child. The record lives in the row's variant: OnSetValue copies both fields
 * into the children and ChildChanged writes an edited child back into the record by child index.
 * The summary is read from the texts the two children currently show.
 */
#include "LivelinessProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_LivelinessQosPolicy)

LivelinessProperty::LivelinessProperty(const wxString& label, const wxString& name,
                                       const dds_LivelinessQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(new LivelinessKindProperty("kind", "kind", dds_LivelinessQosPolicyKind{})),
      m_leaseDuration(new DurationProperty("lease_duration", wxPG_LABEL, dds_Duration_t{0, 0})) {
  // The add order fixes the child indexes ChildChanged uses: kind is 0, lease_duration is 1.
  AddPrivateChild(m_kind);
  AddPrivateChild(m_leaseDuration);
  wxVariant variant;
  variant << value;
  // SetValue triggers OnSetValue, replacing the children's start values with the record's fields.
  SetValue(variant);
}

LivelinessProperty::~LivelinessProperty() = default;

void LivelinessProperty::OnSetValue() {
  const dds_LivelinessQosPolicy& value = dds_LivelinessQosPolicyRefFromVariant(m_value);
  // The enum child holds a long, so the kind is converted with KindToLong before it is stored.
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
  {
    wxVariant duration;
    duration << value.lease_duration;
    m_leaseDuration->SetValue(duration);
  }
}

bool LivelinessProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString LivelinessProperty::ValueToString(wxVariant&, int) const {
  // Both texts reflect the children's current values; the variant argument is not used.
  const wxString kindText = m_kind->GetValueAsString(0);
  const wxString leaseText = m_leaseDuration->GetValueAsString(0);
  return wxString::Format("{ kind: %s, lease_duration: %s }", kindText, leaseText);
}

wxVariant LivelinessProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                           wxVariant& childValue) const {
  dds_LivelinessQosPolicy& value = dds_LivelinessQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // The enum child's long is converted back into the kind field through SetKindFromLong.
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    case 1:
      value.lease_duration = dds_Duration_tRefFromVariant(childValue);
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* LivelinessProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
