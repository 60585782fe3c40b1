// A DDS duration shown as "{ sec: S, nanosec: N }" with two editable
// children, "sec" and "nanosec".
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "vaduzedi.h"

WX_PG_DECLARE_VARIANT_DATA(dds_Duration_t)

class DurationProperty : public wxPGProperty {
 public:
  DurationProperty(const wxString& label, const wxString& name, const dds_Duration_t& value);
  ~DurationProperty() override;

  // The duration text; seconds outside 0..2147483646 and nanoseconds
  // 4294967295 read "INFINITE".
  static wxString ValueToString(const dds_Duration_t& value);

  void OnSetValue() override;
  bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
  wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
  wxVariant ChildChanged(wxVariant& thisValue, int childIndex,
                         wxVariant& childValue) const override;
  const wxPGEditor* DoGetEditorClass() const override;
};
