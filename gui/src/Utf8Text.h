#pragma once

#include <wx/string.h>

#include <string_view>

// Text that came from the middleware (names, partitions, meta text, sample
// text) as bytes meant to be UTF-8. Invalid UTF-8 gives an empty string, so
// nothing a peer sends is shown half-decoded.
wxString Utf8Text(std::string_view bytes);
