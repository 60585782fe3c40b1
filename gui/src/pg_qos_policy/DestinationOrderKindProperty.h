// The destination-order kind as a choice of its labels; the value is the
// middleware's enumerator value.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

class DestinationOrderKindProperty : public wxEnumProperty {
 public:
  DestinationOrderKindProperty(const wxString& label, const wxString& name,
                               dds_DestinationOrderQosPolicyKind value);
  ~DestinationOrderKindProperty() override;
};
