/*
 * Shows a history record as an expandable row with a kind child and a depth child. SetValue runs
 * OnSetValue, which copies both fields into the children. ChildChanged copies an edited child back
 * into the record by index: 0 for the kind, 1 for the depth.
 */
#include "HistoryProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_HistoryQosPolicy)

namespace {

// Formats a child's current value with that child's own formatter.
wxString CurrentText(wxPGProperty* child) {
  wxVariant value = child->GetValue();
  return child->ValueToString(value, 0);
}

}  // namespace

HistoryProperty::HistoryProperty(const wxString& label, const wxString& name,
                                 const dds_HistoryQosPolicy& value)
    : wxPGProperty(label, name),
      m_kind(new HistoryKindProperty("kind", "kind", dds_HistoryQosPolicyKind{})),
      m_depth(new LengthProperty("depth", wxPG_LABEL, 0)) {
  AddPrivateChild(m_kind);
  AddPrivateChild(m_depth);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

HistoryProperty::~HistoryProperty() = default;

void HistoryProperty::OnSetValue() {
  const dds_HistoryQosPolicy& value = dds_HistoryQosPolicyRefFromVariant(m_value);
  m_kind->SetValue(wxVariant(KindToLong(value.kind)));
  m_depth->SetValue(wxVariant(static_cast<long>(value.depth)));
}

bool HistoryProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

// The variant passed in is ignored; the summary follows the children's current values, which
// OnSetValue and edits keep matched to the record.
wxString HistoryProperty::ValueToString(wxVariant&, int) const {
  const wxString kindText = CurrentText(m_kind);
  const wxString depthText = CurrentText(m_depth);
  return wxString::Format("{ kind: %s, depth: %s }", kindText, depthText);
}

wxVariant HistoryProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                        wxVariant& childValue) const {
  dds_HistoryQosPolicy& value = dds_HistoryQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      SetKindFromLong(value.kind, childValue.GetLong());
      break;
    case 1:
      // The depth comes back as a long and is narrowed to int32_t by the cast.
      value.depth = static_cast<int32_t>(childValue.GetLong());
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* HistoryProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
