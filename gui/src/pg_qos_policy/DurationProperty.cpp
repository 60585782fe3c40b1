/*
 * Shows a DDS duration as a row with two text children, "sec" and "nanosec". OnSetValue writes
 * each part into its child as text and shows out-of-range parts as "INFINITE". ChildChanged parses
 * an edited child's text back into the record and accepts "INFINITE" in any letter case. The
 * static ValueToString builds the same text and is also used by other QoS rows.
 */
#include "DurationProperty.h"

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(dds_Duration_t)

namespace {

wxString SecText(int32_t sec) {
  // Casting to unsigned folds both cases into one comparison: -1 becomes 4294967295 and 2147483647
  // stays itself, and both exceed 2147483646.
  if (static_cast<uint32_t>(sec) <= 0x7FFFFFFEu) return wxString::Format("%d", sec);
  return "INFINITE";
}

wxString NanosecText(uint32_t nanosec) {
  if (nanosec == 0xFFFFFFFFu) return "INFINITE";
  return wxString::Format("%u", nanosec);
}

}  // namespace

DurationProperty::DurationProperty(const wxString& label, const wxString& name,
                                   const dds_Duration_t& value)
    : wxPGProperty(label, name) {
  // OnSetValue finds these children by name, so they must be added before SetValue below;
  // otherwise OnSetValue would skip both and they would stay empty.
  AddPrivateChild(new wxStringProperty("sec", "sec", wxEmptyString));
  AddPrivateChild(new wxStringProperty("nanosec", "nanosec", wxEmptyString));
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

DurationProperty::~DurationProperty() = default;

wxString DurationProperty::ValueToString(const dds_Duration_t& value) {
  wxString text("{ sec: ");
  text << SecText(value.sec) << ", nanosec: " << NanosecText(value.nanosec) << " }";
  return text;
}

void DurationProperty::OnSetValue() {
  const dds_Duration_t& value = dds_Duration_tRefFromVariant(m_value);
  if (wxPGProperty* sec = GetPropertyByName("sec")) sec->SetValue(wxVariant(SecText(value.sec)));
  if (wxPGProperty* nanosec = GetPropertyByName("nanosec"))
    nanosec->SetValue(wxVariant(NanosecText(value.nanosec)));
}

bool DurationProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString DurationProperty::ValueToString(wxVariant& value, int) const {
  return ValueToString(dds_Duration_tRefFromVariant(value));
}

wxVariant DurationProperty::ChildChanged(wxVariant& thisValue, int childIndex,
                                         wxVariant& childValue) const {
  dds_Duration_t& value = dds_Duration_tRefFromVariant(thisValue);
  wxString text = childValue.GetString();
  // Upper-casing lets "infinite" or "Infinite" match the keyword, and the value stored for it then
  // reads back as "INFINITE".
  text.MakeUpper();
  // Index 0 is "sec" and 1 is "nanosec", following the order of AddPrivateChild; any other index
  // leaves the record unchanged.
  if (childIndex == 0) {
    if (text == "INFINITE") {
      value.sec = 0x7FFFFFFF;
    } else {
      int sec = value.sec;
      text.ToInt(&sec, 10);  // keeps the old value when nothing fits
      value.sec = sec;
    }
  } else if (childIndex == 1) {
    if (text == "INFINITE") {
      value.nanosec = 0xFFFFFFFFu;
    } else {
      unsigned int nanosec = value.nanosec;
      text.ToUInt(&nanosec, 10);
      value.nanosec = nanosec;
    }
  }
  return thisValue;
}

const wxPGEditor* DurationProperty::DoGetEditorClass() const { return wxPGEditor_TextCtrl; }
