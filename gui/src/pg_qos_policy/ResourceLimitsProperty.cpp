/*
 * Shows a resource limits policy in a property grid as an expandable row with three length
 * children. The record lives in the row's variant; OnSetValue copies its three fields into the
 * children as long variants, ChildChanged narrows an edited child's long back into the matching
 * field by child index, and ValueToString formats the passed record with the static length
 * formatter, so the summary does not depend on the children.
 */
#include "ResourceLimitsProperty.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_ResourceLimitsQosPolicy)

ResourceLimitsProperty::ResourceLimitsProperty(const wxString& label, const wxString& name,
                                               const dds_ResourceLimitsQosPolicy& value)
    : wxPGProperty(label, name),
      m_maxSamples(new LengthProperty("max samples", wxPG_LABEL, -1)),
      m_maxInstances(new LengthProperty("max instances", wxPG_LABEL, -1)),
      m_maxSamplesPerInstance(new LengthProperty("max samples per instance", wxPG_LABEL, -1)) {
  // The add order fixes the indexes ChildChanged uses: max_samples 0, max_instances 1,
  // max_samples_per_instance 2.
  AddPrivateChild(m_maxSamples);
  AddPrivateChild(m_maxInstances);
  AddPrivateChild(m_maxSamplesPerInstance);
  wxVariant variant;
  variant << value;
  // SetValue triggers OnSetValue, replacing the children's -1 start values with the record's
  // fields.
  SetValue(variant);
}

ResourceLimitsProperty::~ResourceLimitsProperty() = default;

void ResourceLimitsProperty::OnSetValue() {
  const dds_ResourceLimitsQosPolicy& value = dds_ResourceLimitsQosPolicyRefFromVariant(m_value);
  // Each field is widened to long because LengthProperty parses and formats long variants.
  m_maxSamples->SetValue(wxVariant(static_cast<long>(value.max_samples)));
  m_maxInstances->SetValue(wxVariant(static_cast<long>(value.max_instances)));
  m_maxSamplesPerInstance->SetValue(wxVariant(static_cast<long>(value.max_samples_per_instance)));
}

bool ResourceLimitsProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString ResourceLimitsProperty::ValueToString(wxVariant& value, int) const {
  const dds_ResourceLimitsQosPolicy& record = dds_ResourceLimitsQosPolicyRefFromVariant(value);
  wxString text("{ max_samples: ");
  // Example: a record with max_samples -1, max_instances 10 and max_samples_per_instance -1 gives
  // "{ max_samples: LENGTH_UNLIMITED, max_instances: 10, max_samples_per_instance:
  // LENGTH_UNLIMITED }".
  text << LengthProperty::ValueToString(record.max_samples) << ", "
       << "max_instances: " << LengthProperty::ValueToString(record.max_instances) << ", "
       << "max_samples_per_instance: "
       << LengthProperty::ValueToString(record.max_samples_per_instance) << " }";
  return text;
}

wxVariant ResourceLimitsProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                               wxVariant& childValue) const {
  dds_ResourceLimitsQosPolicy& value = dds_ResourceLimitsQosPolicyRefFromVariant(thisValue);
  switch (childIndex) {
    case 0:
      // The child's long is cut back to the 32-bit field; -1 stays -1.
      value.max_samples = static_cast<int32_t>(childValue.GetLong());
      break;
    case 1:
      value.max_instances = static_cast<int32_t>(childValue.GetLong());
      break;
    case 2:
      value.max_samples_per_instance = static_cast<int32_t>(childValue.GetLong());
      break;
    default:
      break;
  }
  // The record is changed in place inside thisValue and returned; unknown indexes leave it
  // unchanged.
  return thisValue;
}

const wxPGEditor* ResourceLimitsProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
