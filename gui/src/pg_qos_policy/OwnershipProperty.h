// The ownership policy as an expandable row: a one-line summary of the record
// and one child per field. The summary is built from the texts its children
// show (empty while the property is not part of a grid).
#pragma once

#include <wx/propgrid/propgrid.h>

#include "OwnershipKindProperty.h"
#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_OwnershipQosPolicy)

class OwnershipProperty : public wxPGProperty {
 public:
  OwnershipProperty(const wxString& label, const wxString& name,
                    const dds_OwnershipQosPolicy& value);
  ~OwnershipProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  OwnershipKindProperty* m_kind;
};
