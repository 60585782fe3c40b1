/*
 * Offers the ownership kind as a choice of two labels in a property grid. The labels and values
 * are built once into file-scope lists shared by every instance, and the constructor selects the
 * entry for the given kind through KindToLong.
 */
#include "OwnershipKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString MakeLabels() {
  wxArrayString labels;
  labels.Add("SHARED");
  labels.Add("EXCLUSIVE");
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

OwnershipKindProperty::OwnershipKindProperty(const wxString& label, const wxString& name,
                                             dds_OwnershipQosPolicyKind value)
    : wxEnumProperty(label, name, LABELS, VALUES, static_cast<int>(KindToLong(value))) {}

OwnershipKindProperty::~OwnershipKindProperty() = default;
