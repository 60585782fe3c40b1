// The compiled-in resource bundle: registered when the program loads, the
// window icon and the start-page picture in the formats the window needs.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include "gresource.h"
}

namespace {

std::vector<unsigned char> Lookup(const char* path) {
  std::vector<unsigned char> out;
  GBytes* bytes = g_resource_lookup_data(gresource_get_resource(), path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return out;
  gsize size = 0;
  const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &size));
  out.assign(data, data + size);
  g_bytes_unref(bytes);
  return out;
}

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

TEST(Resources, BundleIsRegisteredWhenTheProgramLoads) {
  // The global registry finds the entries only when the load-time
  // registration ran; nobody looked them up through the handle before.
  for (const char* path : {MONITOR_RESOURCE_ICO, MONITOR_RESOURCE_PNG}) {
    GBytes* bytes = g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(bytes, nullptr) << path;
    EXPECT_GT(g_bytes_get_size(bytes), 0u);
    g_bytes_unref(bytes);
  }
}

TEST(Resources, IconIsCompressedInTheBundleAndPictureIsNot) {
  guint32 flags = 0;
  gsize size = 0;
  ASSERT_TRUE(g_resource_get_info(gresource_get_resource(), MONITOR_RESOURCE_ICO, G_RESOURCE_LOOKUP_FLAGS_NONE,
                                  &size, &flags, nullptr));
  EXPECT_TRUE(flags & G_RESOURCE_FLAGS_COMPRESSED);
  EXPECT_EQ(size, Lookup(MONITOR_RESOURCE_ICO).size());  // the lookup hands out the inflated bytes
  ASSERT_TRUE(g_resource_get_info(gresource_get_resource(), MONITOR_RESOURCE_PNG, G_RESOURCE_LOOKUP_FLAGS_NONE,
                                  &size, &flags, nullptr));
  EXPECT_FALSE(flags & G_RESOURCE_FLAGS_COMPRESSED);
}

TEST(Resources, IconHoldsFiveImagesWithTheLargestAsPng) {
  const std::vector<unsigned char> ico = Lookup(MONITOR_RESOURCE_ICO);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Le16(&ico[0]), 0);  // reserved
  EXPECT_EQ(Le16(&ico[2]), 1);  // icon
  ASSERT_EQ(Le16(&ico[4]), 5);
  ASSERT_GE(ico.size(), 6u + 5 * 16);
  const int sides[] = {16, 24, 32, 48, 256};
  for (int i = 0; i < 5; ++i) {
    const unsigned char* entry = &ico[6 + 16 * i];
    SCOPED_TRACE(sides[i]);
    EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sides[i]);
    EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], sides[i]);
    EXPECT_EQ(Le16(entry + 6), 32);  // bits per pixel
    const uint32_t size = Le32(entry + 8);
    const uint32_t offset = Le32(entry + 12);
    ASSERT_LE(static_cast<size_t>(offset) + size, ico.size());
    const bool png = std::memcmp(&ico[offset], "\x89PNG", 4) == 0;
    if (sides[i] == 256) {
      EXPECT_TRUE(png);
    } else {
      EXPECT_FALSE(png);
      EXPECT_EQ(Le32(&ico[offset]), 40u);  // BITMAPINFOHEADER of a device-independent bitmap
      EXPECT_EQ(Le16(&ico[offset + 14]), 32);
    }
  }
}

TEST(Resources, EntriesDecode) {
  const std::vector<unsigned char> ico = Lookup(MONITOR_RESOURCE_ICO);
  wxMemoryInputStream icoStream(ico.data(), ico.size());
  wxImage icon(icoStream, wxBITMAP_TYPE_ICO, -1);
  ASSERT_TRUE(icon.IsOk());
  EXPECT_TRUE(icon.HasAlpha());

  const std::vector<unsigned char> png = Lookup(MONITOR_RESOURCE_PNG);
  ASSERT_GE(png.size(), 33u);
  // IHDR: width, height, bit depth 8, colour type 6 (RGBA), not interlaced
  EXPECT_EQ(std::memcmp(&png[12], "IHDR", 4), 0);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  EXPECT_EQ(png[28], 0);
  wxMemoryInputStream pngStream(png.data(), png.size());
  wxImage picture(pngStream, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetSize(), wxSize(128, 128));
  EXPECT_TRUE(picture.HasAlpha());
}

// The start page's picture for screens at twice the scale is drawn at twice
// the size, not scaled up from the small one.
TEST(Resources, PictureForTwiceTheScale) {
  const std::vector<unsigned char> png = Lookup(MONITOR_RESOURCE_PNG_2X);
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage picture(stream, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetSize(), wxSize(256, 256));
  EXPECT_TRUE(picture.HasAlpha());
}
