#include "ReliabilityKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString Labels() {
  wxArrayString labels;
  labels.Add("BEST_EFFORT");
  labels.Add("RELIABLE");
  return labels;
}

wxArrayInt Values() {
  wxArrayInt values;
  values.Add(dds_BEST_EFFORT_RELIABILITY_QOS);
  values.Add(dds_RELIABLE_RELIABILITY_QOS);
  return values;
}

}  // namespace

// The two lists are built for each property and handed to the base.
ReliabilityKindProperty::ReliabilityKindProperty(const wxString& label, const wxString& name,
                                                 dds_ReliabilityQosPolicyKind value)
    : wxEnumProperty(label, name, Labels(), Values(), static_cast<int>(KindToLong(value))) {}

ReliabilityKindProperty::~ReliabilityKindProperty() = default;
