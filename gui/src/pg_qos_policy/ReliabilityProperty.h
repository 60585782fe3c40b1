// The reliability policy as an expandable row: a one-line summary of the
// record and one child per field. The summary is built from the children's
// values.
#pragma once

#include <wx/propgrid/propgrid.h>

#include "DurationProperty.h"
#include "ReliabilityKindProperty.h"
#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_ReliabilityQosPolicy)

class ReliabilityProperty : public wxPGProperty {
 public:
  ReliabilityProperty(const wxString& label, const wxString& name,
                      const dds_ReliabilityQosPolicy& value);
  ~ReliabilityProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  ReliabilityKindProperty* m_kind;
  DurationProperty* m_maxBlockingTime;
};
