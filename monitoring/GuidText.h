#pragma once

// The texts of a Guid as the pages show them. Header only, for code that
// uses the toolkit; the engine itself uses the std::string forms of Guid.h.

#include <wx/string.h>

#include "Guid.h"

// 35 characters, such as "0AFF0102-03040506-0708090A-000001C1".
inline wxString GuidToStr(Guid const& guid) { return wxString::FromAscii(GuidToStdString(guid).c_str()); }

// 26 characters: the same without the entity id; every entity of one
// participant gives the same text.
inline wxString GuidPrefixToStr(Guid const& guid) {
  return wxString::FromAscii(GuidPrefixToStdString(guid).c_str());
}
