/*
 * Checks that the wxString GUID texts match the engine's std::string forms and lengths, for one
 * mixed GUID and for the default GUID.
 */
#include <gtest/gtest.h>

#include "GuidText.h"

namespace {

TEST(GuidText, TheToolkitTextsMatchTheEngineTexts) {
  Guid g;
  const uint8_t prefix[12] = {0x0A, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAB};
  std::memcpy(g.prefix, prefix, 12);
  g.entityId = 0x1C1;
  EXPECT_EQ(GuidToStr(g), wxString("0AFF0102-03040506-070809AB-000001C1"));
  EXPECT_EQ(GuidToStr(g).length(), 35u);
  EXPECT_EQ(GuidPrefixToStr(g), wxString("0AFF0102-03040506-070809AB"));
  EXPECT_EQ(GuidPrefixToStr(g).length(), 26u);
  EXPECT_EQ(GuidToStr(Guid{}), wxString("00000000-00000000-00000000-00000000"));
}

}  // namespace
