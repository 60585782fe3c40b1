/*
 * Offers the history kind as a drop-down of two labels, paired by position with the values 0 and
 * 1. It also maps a kind to its label for summary text.
 */
#include "HistoryKindProperty.h"

#include "KindValue.h"

namespace {

wxArrayString MakeLabels() {
  wxArrayString labels;
  labels.Add("KEEP_LAST");
  labels.Add("KEEP_ALL");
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

HistoryKindProperty::HistoryKindProperty(const wxString& label, const wxString& name,
                                         dds_HistoryQosPolicyKind value)
    : wxEnumProperty(label, name, LABELS, VALUES, static_cast<int>(KindToLong(value))) {}

HistoryKindProperty::~HistoryKindProperty() = default;

wxString HistoryKindProperty::ValueToString(dds_HistoryQosPolicyKind kind) {
  // The double cast turns a negative raw kind into a large position, so -1 becomes 4294967295 and
  // fails the same bounds check.
  const auto position = static_cast<unsigned long>(static_cast<uint32_t>(KindToLong(kind)));
  if (position >= LABELS.size()) return wxEmptyString;
  return LABELS[position];
}
