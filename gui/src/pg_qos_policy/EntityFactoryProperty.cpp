/*
 * Shows an entity factory record as an expandable row with one boolean child. SetValue runs
 * OnSetValue, which copies the flag into the child. ChildChanged copies the child's boolean back,
 * and the summary formats the record's flag with the child's formatter.
 */
#include "EntityFactoryProperty.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_EntityFactoryQosPolicy)

EntityFactoryProperty::EntityFactoryProperty(const wxString& label, const wxString& name,
                                             const dds_EntityFactoryQosPolicy& value)
    : wxPGProperty(label, name),
      m_autoenableCreatedEntities(
          new wxBoolProperty("autoenable_created_entities", wxPG_LABEL, false)) {
  AddPrivateChild(m_autoenableCreatedEntities);
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

EntityFactoryProperty::~EntityFactoryProperty() = default;

void EntityFactoryProperty::OnSetValue() {
  const dds_EntityFactoryQosPolicy& value = dds_EntityFactoryQosPolicyRefFromVariant(m_value);
  m_autoenableCreatedEntities->SetValue(wxVariant(value.autoenable_created_entities));
}

bool EntityFactoryProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString EntityFactoryProperty::ValueToString(wxVariant& value, int) const {
  const dds_EntityFactoryQosPolicy& record = dds_EntityFactoryQosPolicyRefFromVariant(value);
  // The flag is wrapped in a bool variant so the child's formatter produces the same text the
  // child shows in its own row.
  wxVariant field(record.autoenable_created_entities);
  return wxString::Format("{ autoenable_created_entities: %s }",
                          m_autoenableCreatedEntities->ValueToString(field, 0));
}

// The child index is ignored because the flag is the only child, and any edit is read as a
// boolean.
wxVariant EntityFactoryProperty::ChildChanged(wxVariant& thisValue, int,
                                              wxVariant& childValue) const {
  dds_EntityFactoryQosPolicyRefFromVariant(thisValue).autoenable_created_entities =
      childValue.GetBool();
  return thisValue;
}

const wxPGEditor* EntityFactoryProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
