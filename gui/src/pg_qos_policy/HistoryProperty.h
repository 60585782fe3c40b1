// The history policy as an expandable row: a one-line summary of the record
// and one child per field. The summary is built from the children's values.
#pragma once

#include <wx/propgrid/propgrid.h>

#include "HistoryKindProperty.h"
#include "LengthProperty.h"
#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_HistoryQosPolicy)

class HistoryProperty : public wxPGProperty {
 public:
  HistoryProperty(const wxString& label, const wxString& name, const dds_HistoryQosPolicy& value);
  ~HistoryProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  HistoryKindProperty* m_kind;
  LengthProperty* m_depth;
};
