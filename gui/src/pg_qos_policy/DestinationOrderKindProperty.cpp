/*
 * Offers the destination-order kind as a drop-down of two labels, each paired by position with the
 * integer value stored for it.
 */
#include "DestinationOrderKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString MakeLabels() {
  wxArrayString labels;
  labels.Add("BY_RECEPTION_TIMESTAMP");
  labels.Add("BY_SOURCE_TIMESTAMP");
  return labels;
}

wxArrayInt MakeValues() {
  wxArrayInt values;
  values.Add(0);
  values.Add(1);
  return values;
}

const wxArrayString LABELS = MakeLabels();
const wxArrayInt VALUES = MakeValues();

}  // namespace

// The kind is read through its raw 32-bit form, and that number selects the choice with the same
// value.
DestinationOrderKindProperty::DestinationOrderKindProperty(const wxString& label,
                                                           const wxString& name,
                                                           dds_DestinationOrderQosPolicyKind value)
    : wxEnumProperty(label, name, LABELS, VALUES, static_cast<int>(KindToLong(value))) {}

DestinationOrderKindProperty::~DestinationOrderKindProperty() = default;
