/*
 * Offers the durability kind as a drop-down of four labels, paired by position with the values 0
 * to 3 that the property stores.
 */
#include "DurabilityKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString MakeLabels() {
  wxArrayString labels;
  labels.Add("VOLATILE");
  labels.Add("TRANSIENT LOCAL");
  labels.Add("TRANSIENT");
  labels.Add("PERSISTENT");
  return labels;
}

wxArrayInt MakeValues() {
  wxArrayInt values;
  values.Add(0);
  values.Add(1);
  values.Add(2);
  values.Add(3);
  return values;
}

const wxArrayString LABELS = MakeLabels();
const wxArrayInt VALUES = MakeValues();

}  // namespace

// The kind is read through its raw 32-bit form, so a value no enumerator names still reaches the
// choice.
DurabilityKindProperty::DurabilityKindProperty(const wxString& label, const wxString& name,
                                               dds_DurabilityQosPolicyKind value)
    : wxEnumProperty(label, name, LABELS, VALUES, static_cast<int>(KindToLong(value))) {}

DurabilityKindProperty::~DurabilityKindProperty() = default;
