// The history kind as a choice of its labels; the value is the
// middleware's enumerator value.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

class HistoryKindProperty : public wxEnumProperty {
 public:
  HistoryKindProperty(const wxString& label, const wxString& name, dds_HistoryQosPolicyKind value);
  ~HistoryKindProperty() override;

  using wxEnumProperty::ValueToString;
  // The label of a history kind; an empty text for a kind outside the table.
  static wxString ValueToString(dds_HistoryQosPolicyKind kind);
};
