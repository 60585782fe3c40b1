/*
 * Offers the liveliness kind as a choice of three labels in a property grid. The labels and values
 * are built once into file-scope lists shared by every instance, label i paired with value i, and
 * the constructor selects the entry for the given kind through KindToLong.
 */
#include "LivelinessKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString MakeLabels() {
  wxArrayString labels;
  labels.Add("AUTOMATIC");
  labels.Add("MANUAL_BY_PARTICIPANT");
  labels.Add("MANUAL_BY_TOPIC");
  return labels;
}

wxArrayInt MakeValues() {
  wxArrayInt values;
  values.Add(0);
  values.Add(1);
  values.Add(2);
  return values;
}

const wxArrayString LABELS = MakeLabels();
const wxArrayInt VALUES = MakeValues();

}  // namespace

LivelinessKindProperty::LivelinessKindProperty(const wxString& label, const wxString& name,
                                               dds_LivelinessQosPolicyKind value)
    : wxEnumProperty(label, name, LABELS, VALUES, static_cast<int>(KindToLong(value))) {}

LivelinessKindProperty::~LivelinessKindProperty() = default;
