#include "Utf8Text.h"

wxString Utf8Text(std::string_view bytes) {
  if (bytes.empty()) return wxString();
  wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
  // The toolkit decodes the three-byte forms of UTF-16 surrogates, which are
  // not UTF-8 and which no text control can show.
  for (const wxUniChar c : text) {
    if (c.GetValue() >= 0xD800 && c.GetValue() <= 0xDFFF) return wxString();
  }
  return text;
}
