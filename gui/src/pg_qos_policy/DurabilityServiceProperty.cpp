/*
 * Shows a durability service record as an expandable row with six children: a duration, a history
 * kind and four counts. SetValue runs OnSetValue, which spreads the record's fields over the
 * children. When a child is edited, ChildChanged writes that one field back, chosen by the child's
 * index. The summary is built straight from the record with each child type's static formatter,
 * not from the children.
 */
#include "DurabilityServiceProperty.h"

#include "KindValue.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_DurabilityServiceQosPolicy)

DurabilityServiceProperty::DurabilityServiceProperty(const wxString& label, const wxString& name,
                                                     const dds_DurabilityServiceQosPolicy& value)
    : wxPGProperty(label, name),
      m_serviceCleanupDelay(
          new DurationProperty("service cleanup delay", wxPG_LABEL, dds_Duration_t{0, 0})),
      m_historyKind(new HistoryKindProperty("history kind", wxPG_LABEL, dds_KEEP_LAST_HISTORY_QOS)),
      m_historyDepth(new LengthProperty("history depth", wxPG_LABEL, -1)),
      m_maxSamples(new LengthProperty("max samples", wxPG_LABEL, -1)),
      m_maxInstances(new LengthProperty("max instances", wxPG_LABEL, -1)),
      m_maxSamplesPerInstance(new LengthProperty("max samples per instance", wxPG_LABEL, -1)) {
  // The order of these calls sets the child indices that ChildChanged switches on: 0 is the
  // cleanup delay, 1 the history kind, and 2 to 5 the depth and limits. Reordering them would make
  // edits land in the wrong field.
  AddPrivateChild(m_serviceCleanupDelay);
  AddPrivateChild(m_historyKind);
  AddPrivateChild(m_historyDepth);
  AddPrivateChild(m_maxSamples);
  AddPrivateChild(m_maxInstances);
  AddPrivateChild(m_maxSamplesPerInstance);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

DurabilityServiceProperty::~DurabilityServiceProperty() = default;

void DurabilityServiceProperty::OnSetValue() {
  const dds_DurabilityServiceQosPolicy& value =
      dds_DurabilityServiceQosPolicyRefFromVariant(m_value);
  // The duration goes through the record's variant wrapper so the child receives a dds_Duration_t
  // variant that its dds_Duration_tRefFromVariant can read.
  wxVariant delay;
  delay << value.service_cleanup_delay;
  m_serviceCleanupDelay->SetValue(delay);
  m_historyKind->SetValue(wxVariant(KindToLong(value.history_kind)));
  // Counts are passed as long variants, and ChildChanged reads them back with GetLong.
  m_historyDepth->SetValue(wxVariant(static_cast<long>(value.history_depth)));
  m_maxSamples->SetValue(wxVariant(static_cast<long>(value.max_samples)));
  m_maxInstances->SetValue(wxVariant(static_cast<long>(value.max_instances)));
  m_maxSamplesPerInstance->SetValue(wxVariant(static_cast<long>(value.max_samples_per_instance)));
}

bool DurabilityServiceProperty::StringToValue(wxVariant&, const wxString&, int) const {
  return false;
}

wxString DurabilityServiceProperty::ValueToString(wxVariant& value, int) const {
  const dds_DurabilityServiceQosPolicy& record =
      dds_DurabilityServiceQosPolicyRefFromVariant(value);
  wxString text("{ service_cleanup_delay: ");
  // The history kind reaches the label lookup as its raw 32-bit value; a raw value outside the
  // label table prints as empty text.
  text << DurationProperty::ValueToString(record.service_cleanup_delay) << ", "
       << "history_kind: "
       << HistoryKindProperty::ValueToString(
              static_cast<dds_HistoryQosPolicyKind>(KindToLong(record.history_kind)))
       << ", "
       << "history_depth: " << LengthProperty::ValueToString(record.history_depth) << ", "
       << "max_samples: " << LengthProperty::ValueToString(record.max_samples) << ", "
       << "max_instances: " << LengthProperty::ValueToString(record.max_instances) << ", "
       << "max_samples_per_instance: "
       << LengthProperty::ValueToString(record.max_samples_per_instance) << " }";
  return text;
}

wxVariant DurabilityServiceProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                                  wxVariant& childValue) const {
  dds_DurabilityServiceQosPolicy& value = dds_DurabilityServiceQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      value.service_cleanup_delay = dds_Duration_tRefFromVariant(childValue);
      break;
    case 1:
      // The kind keeps its raw bits through SetKindFromLong, while the counts below come back as
      // longs cast to int32_t.
      SetKindFromLong(value.history_kind, childValue.GetLong());
      break;
    case 2:
      value.history_depth = static_cast<int32_t>(childValue.GetLong());
      break;
    case 3:
      value.max_samples = static_cast<int32_t>(childValue.GetLong());
      break;
    case 4:
      value.max_instances = static_cast<int32_t>(childValue.GetLong());
      break;
    case 5:
      value.max_samples_per_instance = static_cast<int32_t>(childValue.GetLong());
      break;
    default:
      break;
  }
  return thisValue;
}

const wxPGEditor* DurabilityServiceProperty::DoGetEditorClass() const {
  return wxPGEditor_TextCtrl;
}
