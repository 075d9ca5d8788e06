// The generated colour strip and icon: file layout, the strip's hue rule column by
// column, and the icon's palette, mask and picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "resources/images.h"

namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

struct Rgb {
  int r, g, b;
};

// Hue in degrees of a colour whose largest channel is 255 and smallest 0.
double Hue(Rgb c) {
  double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  if (c.r == 255 && c.b == 0) return 60 * g;
  if (c.g == 255 && c.b == 0) return 120 - 60 * r;
  if (c.g == 255 && c.r == 0) return 120 + 60 * b;
  if (c.b == 255 && c.r == 0) return 240 - 60 * g;
  if (c.b == 255 && c.g == 0) return 240 + 60 * r;
  return 360 - 60 * b;  // red 255, green 0
}

TEST(ColourStrip, FileHeadersDescribeA256By16BottomUpDib) {
  const std::vector<uint8_t> f = ColourStripFile();
  ASSERT_EQ(f.size(), 14u + 12328u);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(U32(f, 2), f.size());
  EXPECT_EQ(U32(f, 10), 54u);  // pixels right after the info header: no colour table
  const struct {
    size_t at;
    uint32_t value;
    const char* field;
  } fields[] = {{14, 40, "size"},          {18, 256, "width"},         {22, 16, "height, positive: bottom-up"},
                {30, 0, "compression"},    {34, 12288, "image bytes"}, {38, 2952, "x pixels per metre"},
                {42, 2952, "y pixels per metre"}, {46, 0, "colours used"}, {50, 0, "colours important"}};
  for (const auto& field : fields) EXPECT_EQ(U32(f, field.at), field.value) << field.field;
  EXPECT_EQ(U16(f, 26), 1u);
  EXPECT_EQ(U16(f, 28), 24u);
}

TEST(ColourStrip, EveryColumnIsAFullHueNearItsPlaceOnTheWheel) {
  const std::vector<uint8_t> f = ColourStripFile();
  ASSERT_EQ(f.size(), 14u + 12328u);
  auto at = [&](int row, int x) {
    size_t p = 54 + size_t(row) * 768 + size_t(x) * 3;
    return Rgb{f[p + 2], f[p + 1], f[p]};
  };
  for (int x = 0; x < 256; ++x) {
    Rgb c = at(0, x);
    int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    EXPECT_EQ(high, 255) << "column " << x;
    EXPECT_EQ(low, 0) << "column " << x;
    EXPECT_NEAR(Hue(c), x * 360.0 / 256.0, 4.0) << "column " << x << ": " << c.r << "," << c.g << "," << c.b;
    for (int row = 1; row < 16; ++row) {
      Rgb o = at(row, x);
      EXPECT_TRUE(o.r == c.r && o.g == c.g && o.b == c.b) << "row " << row << " column " << x;
    }
  }
  const struct {
    int x;
    Rgb colour;
  } corners[] = {{0, {255, 0, 0}},     {43, {255, 255, 0}}, {85, {0, 255, 0}},   {128, {0, 255, 255}},
                 {171, {0, 0, 255}},   {213, {255, 0, 255}}, {255, {255, 0, 15}}};
  for (const auto& corner : corners) {
    Rgb c = at(0, corner.x);
    EXPECT_TRUE(c.r == corner.colour.r && c.g == corner.colour.g && c.b == corner.colour.b)
        << "column " << corner.x << ": " << c.r << "," << c.g << "," << c.b;
  }
}

TEST(Icon, OneImageOf744BytesIn16ColoursWithAMask) {
  const std::vector<uint8_t> f = IconFile();
  ASSERT_EQ(f.size(), 22u + 744u);
  EXPECT_EQ(U16(f, 0), 0u);
  EXPECT_EQ(U16(f, 2), 1u);  // icon, not cursor
  EXPECT_EQ(U16(f, 4), 1u);
  EXPECT_EQ(f[6], 32);
  EXPECT_EQ(f[7], 32);
  EXPECT_EQ(f[8], 16);
  EXPECT_EQ(U16(f, 10), 1u);
  EXPECT_EQ(U16(f, 12), 4u);
  EXPECT_EQ(U32(f, 14), 744u);
  EXPECT_EQ(U32(f, 18), 22u);
  EXPECT_EQ(U32(f, 22), 40u);
  EXPECT_EQ(U32(f, 26), 32u);
  EXPECT_EQ(U32(f, 30), 64u);  // colour image and mask
  EXPECT_EQ(U16(f, 36), 4u);
  EXPECT_EQ(U32(f, 38), 0u);
  const uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    size_t p = 62 + 4 * size_t(i);
    uint32_t rgb = uint32_t(f[p + 2]) << 16 | uint32_t(f[p + 1]) << 8 | f[p];
    EXPECT_EQ(rgb, standard[i]) << "palette entry " << i;
  }
}

// Palette index and transparency at (x, y), y from the top.
struct IconPixel {
  int index;
  bool transparent;
};

IconPixel PixelAt(const std::vector<uint8_t>& f, int x, int y) {
  const size_t colours = 22 + 40 + 64, mask = colours + 512;
  int row = 31 - y;  // bottom-up
  uint8_t pair = f[colours + size_t(row) * 16 + size_t(x) / 2];
  bool transparent = (f[mask + size_t(row) * 4 + size_t(x) / 8] >> (7 - x % 8)) & 1;
  return {x % 2 == 0 ? pair >> 4 : pair & 15, transparent};
}

TEST(Icon, SphereOnATransparentGroundWithCoreRimAndStreaks) {
  const std::vector<uint8_t> f = IconFile();
  ASSERT_EQ(f.size(), 22u + 744u);
  enum { Black = 0, Navy = 4, Silver = 7, Grey = 8, Red = 9, Yellow = 11, Blue = 12, Magenta = 13, Cyan = 14,
         White = 15 };
  int seen[16] = {};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      IconPixel p = PixelAt(f, x, y);
      bool inside = std::hypot(x + 0.5 - 16, y + 0.5 - 16) < 15;
      bool outside = std::hypot(x + 0.5 - 16, y + 0.5 - 16) > 16.5;
      if (inside) {
        EXPECT_FALSE(p.transparent) << x << "," << y;
      }
      if (outside) {
        EXPECT_TRUE(p.transparent) << x << "," << y;
      }
      if (p.transparent) {
        EXPECT_EQ(p.index, 0) << "transparent pixels are black in the colour image";
      } else {
        ++seen[p.index];
      }
    }
  }
  const struct {
    int x, y, index;
    const char* what;
  } marks[] = {{16, 16, Yellow, "centre"}, {13, 16, Red, "core"},        {20, 20, Black, "shadow"},
               {4, 8, Blue, "upper-left rim"}, {30, 16, Magenta, "right rim"}, {16, 30, Navy, "bottom rim"},
               {9, 16, Silver, "lit sphere"}, {21, 26, Grey, "shaded sphere"}};
  for (const auto& m : marks) EXPECT_EQ(PixelAt(f, m.x, m.y).index, m.index) << m.what;
  EXPECT_GT(seen[White], 8);
  EXPECT_GT(seen[Cyan], 8);
}

}  // namespace
