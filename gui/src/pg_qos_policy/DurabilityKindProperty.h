// The durability kind as a choice of its labels; the value is the
// middleware's enumerator value.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

class DurabilityKindProperty : public wxEnumProperty {
 public:
  DurabilityKindProperty(const wxString& label, const wxString& name,
                         dds_DurabilityQosPolicyKind value);
  ~DurabilityKindProperty() override;
};
