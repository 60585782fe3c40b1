// The reliability kind as a choice of "BEST_EFFORT" (1) and "RELIABLE" (2).
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

class ReliabilityKindProperty : public wxEnumProperty {
 public:
  ReliabilityKindProperty(const wxString& label, const wxString& name,
                          dds_ReliabilityQosPolicyKind value);
  ~ReliabilityKindProperty() override;
};
