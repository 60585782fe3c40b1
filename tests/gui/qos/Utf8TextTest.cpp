// Middleware bytes to displayed text: valid UTF-8 kept whole, anything else empty.
#include <gtest/gtest.h>

#include <string>

#include "Utf8Text.h"

namespace {

struct Utf8Case {
  std::string bytes;
  const wchar_t* text;
};

TEST(Utf8Text, Table) {
  const Utf8Case cases[] = {
      {"", L""},
      {"Square", L"Square"},
      {"B\xC3\xA9", L"B\u00E9"},
      {"\xE2\x82\xAC" "1", L"\u20AC1"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
      {"ok\xC3", L""},          // cut in the middle of a sequence
      {"bad\xC3\xBF\xFF", L""},  // a byte that never occurs in UTF-8
      {"\xC0\xAF", L""},         // overlong form of '/'
      {"\xED\xA0\x80", L""},     // a surrogate half
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.bytes), wxString(c.text)) << c.bytes;
}

TEST(Utf8Text, TakesOnlyTheGivenLength) {
  const std::string bytes("ab\0cd", 5);
  EXPECT_EQ(Utf8Text(std::string_view(bytes.data(), 2)), wxString("ab"));
  const wxString whole = Utf8Text(bytes);
  EXPECT_EQ(whole.length(), 5u);
  EXPECT_EQ(whole[2], wxUniChar(0));
}

}  // namespace
