// The entity factory policy as an expandable row with one boolean child,
// "autoenable_created_entities".
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

// Declares the variant wrapper for the record, which supplies the << operator and
// dds_EntityFactoryQosPolicyRefFromVariant used by the implementation.
WX_PG_DECLARE_VARIANT_DATA(dds_EntityFactoryQosPolicy)

class EntityFactoryProperty : public wxPGProperty {
 public:
  EntityFactoryProperty(const wxString& label, const wxString& name,
                        const dds_EntityFactoryQosPolicy& value);
  ~EntityFactoryProperty() override;

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;

 private:
  // The one child, added with AddPrivateChild in the constructor; the pointer is kept for direct
  // access from OnSetValue and ValueToString.
  wxBoolProperty* m_autoenableCreatedEntities;
};
