/*
 * Shows a fixed 256-byte payload in a property grid as one line of text whose format is chosen
 * from a popup menu. The payload lives in the row's variant; ValueToString picks the count, UTF-8
 * or hexadecimal formatter by m_displayMode, and DisplayEditorDialog, run from the row's button,
 * changes m_displayMode without touching the value. Typed text is never accepted.
 */
#include "Payload256ByteProperty.h"

#include "Utf8Text.h"

#include <wx/menu.h>

#include <algorithm>
#include <cstring>

WX_PG_IMPLEMENT_VARIANT_DATA_DUMMY_EQ(Payload256Byte)

namespace {

// 256, the bound every formatter clamps size to.
constexpr uint32_t kCapacity = sizeof(Payload256Byte::value);

wxString CountText(const Payload256Byte& payload) {
  // Shows size as stored, without clamping it to the capacity.
  return wxString::Format("[ count = %u ]", payload.size);
}

// The bytes in use up to the first zero byte, as UTF-8; user data is often
// sent without a terminating zero, so the last byte in use is kept.
wxString TextOf(const Payload256Byte& payload) {
  const uint32_t inUse = std::min(payload.size, kCapacity);
  // An empty payload shows "[ ]" without scanning any bytes.
  if (inUse == 0) return "[ ]";
  const void* zero = std::memchr(payload.value, 0, inUse);
  // Example: size 5 with bytes 'h', 'i', 0, 'x', 'y' gives length 2 and "[ hi ]"; when no zero
  // occurs among the bytes in use, all of them are shown.
  const size_t length =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - payload.value) : inUse;
  const wxString text = Utf8Text(std::string_view(reinterpret_cast<const char*>(payload.value), length));
  return "[ " + text + " ]";
}

wxString HexText(const Payload256Byte& payload) {
  const uint32_t inUse = std::min(payload.size, kCapacity);
  wxString text("[");
  for (uint32_t i = 0; i < inUse; ++i) text << wxString::Format(" 0x%02X,", payload.value[i]);
  // Each byte appends " 0xNN,"; the trailing comma is removed here, so bytes 0x0A and 0xFF give "[
  // 0x0A, 0xFF ]" and an empty payload gives "[ ]".
  if (inUse > 0) text.RemoveLast();
  text << " ]";
  return text;
}

}  // namespace

Payload256ByteProperty::Payload256ByteProperty(const wxString& label, const wxString& name,
                                               const Payload256Byte& value)
    : wxEditorDialogProperty(label, name), m_displayMode(0) {
  wxVariant variant;
  variant << value;
  SetValue(variant);
}

Payload256ByteProperty::~Payload256ByteProperty() = default;

bool Payload256ByteProperty::StringToValue(wxVariant&, const wxString&, int) const { return false; }

wxString Payload256ByteProperty::ValueToString(wxVariant& value, int) const {
  const Payload256Byte& payload = Payload256ByteRefFromVariant(value);
  // Mode 0, and any mode other than 1 or 2, falls to the byte count.
  switch (m_displayMode) {
    case 1:
      return TextOf(payload);
    case 2:
      return HexText(payload);
    default:
      return CountText(payload);
  }
}

const wxPGEditor* Payload256ByteProperty::DoGetEditorClass() const {
  return wxPGEditor_TextCtrlAndButton;
}

// The radio item ids equal the mode numbers, so the current mode is the checked item and the
// chosen id becomes the new mode; PopupMenu returns once the menu closes, after which the local
// menu and its binding are destroyed.
bool Payload256ByteProperty::DisplayEditorDialog(wxPropertyGrid* pg, wxVariant&) {
  wxMenu menu;
  menu.AppendRadioItem(0, "None");
  menu.AppendRadioItem(1, "Show as utf-8 string");
  menu.AppendRadioItem(2, "Show as hex string");
  menu.Check(m_displayMode, true);
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_displayMode = event.GetId(); });
  pg->PopupMenu(&menu);
  return true;
}
