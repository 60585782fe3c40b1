// The resource limits policy as an expandable row with three length
// children: "max samples", "max instances", "max samples per instance".
#pragma once

#include <wx/propgrid/propgrid.h>

#include "LengthProperty.h"
#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_ResourceLimitsQosPolicy)

class ResourceLimitsProperty : public wxPGProperty {
 public:
  ResourceLimitsProperty(const wxString& label, const wxString& name,
                         const dds_ResourceLimitsQosPolicy& value);
  ~ResourceLimitsProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  LengthProperty* m_maxSamples;
  LengthProperty* m_maxInstances;
  LengthProperty* m_maxSamplesPerInstance;
};
