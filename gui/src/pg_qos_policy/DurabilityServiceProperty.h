// The durability service policy as an expandable row with six children: the
// cleanup delay, the history kind and depth, and the three limits.
#pragma once

#include <wx/propgrid/propgrid.h>

#include "DurationProperty.h"
#include "HistoryKindProperty.h"
#include "LengthProperty.h"
#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_DurabilityServiceQosPolicy)

class DurabilityServiceProperty : public wxPGProperty {
 public:
  DurabilityServiceProperty(const wxString& label, const wxString& name,
                            const dds_DurabilityServiceQosPolicy& value);
  ~DurabilityServiceProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  DurationProperty* m_serviceCleanupDelay;
  HistoryKindProperty* m_historyKind;
  LengthProperty* m_historyDepth;
  LengthProperty* m_maxSamples;
  LengthProperty* m_maxInstances;
  LengthProperty* m_maxSamplesPerInstance;
};
