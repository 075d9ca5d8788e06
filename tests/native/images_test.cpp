// The generated colour strip and icon: file layout, the strip's hue rule column by
// column, and the icon's sizes, forms (bitmaps, and PNG at 256 pixels), alpha, mask and
// picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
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

uint32_t U32BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The PNG file at `at`, `bytes` long, decoded by libpng as 8-bit BGRA, top-down; empty
// when libpng refuses it or it is not square.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& f, size_t at, size_t bytes, int* side) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, f.data() + at, bytes)) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *side = int(image.width);
  return image.width == image.height ? pixels : std::vector<uint8_t>{};
}

// The directory: five images of 16, 24, 32, 48 and 256 pixels (256 written as 0), all
// 32-bit, each entry's size and offset those of its image, the images back to back to
// the file's end. The four small ones are bitmaps, each header 32-bit and twice as tall
// as wide (image and mask); the 256-pixel one is a PNG file of 8-bit RGBA, its chunks
// IHDR, IDAT and IEND, which libpng reads (CRCs included), far smaller than its bitmap
// (270,376 bytes).
TEST(Icon, FourBitmapsAndA256PixelPng) {
  const std::vector<uint8_t> f = IconFile();
  ASSERT_GE(f.size(), 6u + 5 * 16u);
  EXPECT_EQ(U16(f, 0), 0u);
  EXPECT_EQ(U16(f, 2), 1u);  // icon, not cursor
  ASSERT_EQ(U16(f, 4), 5u);
  const uint32_t sides[5] = {16, 24, 32, 48, 256};
  uint32_t next = 6 + 5 * 16;
  for (int i = 0; i < 5; ++i) {
    const size_t e = 6 + 16 * size_t(i);
    const uint32_t side = sides[i], maskRow = (side + 31) / 32 * 4;
    EXPECT_EQ(f[e], side % 256) << side;
    EXPECT_EQ(f[e + 1], side % 256) << side;
    EXPECT_EQ(f[e + 2], 0) << side << ": no palette";
    EXPECT_EQ(U16(f, e + 4), 1u) << side << ": planes";
    EXPECT_EQ(U16(f, e + 6), 32u) << side << ": bits a pixel";
    const uint32_t bytes = U32(f, e + 8);
    EXPECT_EQ(U32(f, e + 12), next) << side << ": images back to back";
    ASSERT_LE(size_t(next) + bytes, f.size()) << side;
    if (side < 256) {
      EXPECT_EQ(bytes, 40 + side * side * 4 + maskRow * side) << side;
      EXPECT_EQ(U32(f, next), 40u) << side;
      EXPECT_EQ(U32(f, next + 4), side) << side;
      EXPECT_EQ(U32(f, next + 8), 2 * side) << side << ": colour image and mask";
      EXPECT_EQ(U16(f, next + 12), 1u) << side;
      EXPECT_EQ(U16(f, next + 14), 32u) << side;
      EXPECT_EQ(U32(f, next + 16), 0u) << side << ": BI_RGB";
    } else {
      EXPECT_LT(bytes, 16384u) << "compressed";
      ASSERT_EQ(std::memcmp(f.data() + next, PngSignature, 8), 0) << "a PNG file";
      const struct {
        const char* type;
        uint32_t length;  // 0: any
      } chunks[] = {{"IHDR", 13}, {"IDAT", 0}, {"IEND", 0}};
      size_t at = next + 8;
      for (const auto& chunk : chunks) {
        ASSERT_LE(at + 12, size_t(next) + bytes) << chunk.type;
        const uint32_t length = U32BigEndian(f, at);
        EXPECT_EQ(std::string(f.begin() + ptrdiff_t(at) + 4, f.begin() + ptrdiff_t(at) + 8), chunk.type);
        if (chunk.length != 0) {
          EXPECT_EQ(length, chunk.length) << chunk.type;
        }
        ASSERT_LE(at + 12 + length, size_t(next) + bytes) << chunk.type;
        at += 12 + length;
      }
      EXPECT_EQ(at, size_t(next) + bytes) << "nothing after IEND";
      const size_t header = next + 16;
      EXPECT_EQ(U32BigEndian(f, header), 256u) << "width";
      EXPECT_EQ(U32BigEndian(f, header + 4), 256u) << "height";
      EXPECT_EQ(f[header + 8], 8) << "bits a channel";
      EXPECT_EQ(f[header + 9], 6) << "RGBA";
      EXPECT_EQ(f[header + 12], 0) << "not interlaced";
      int decodedSide = 0;
      EXPECT_EQ(DecodePng(f, next, bytes, &decodedSide).size(), 256u * 256u * 4u) << "libpng reads it";
    }
    next += bytes;
  }
  EXPECT_EQ(next, f.size()) << "nothing after the last image";
}

// One image's pixel at (x, y), y from the top, and its mask bit (a PNG image has none:
// taken as set exactly where the alpha is 0).
struct IconPixel {
  int r, g, b, a;
  bool masked;
};

struct IconImage {
  int side;
  std::vector<uint8_t> png;  // a PNG image's pixels, BGRA top-down; empty for a bitmap
};

IconImage ReadImage(const std::vector<uint8_t>& f, int image) {
  const size_t entry = 6 + 16 * size_t(image);
  IconImage read{f[entry] == 0 ? 256 : f[entry], {}};
  const size_t at = U32(f, entry + 12);
  if (std::memcmp(f.data() + at, PngSignature, 8) == 0) {
    int side = 0;
    read.png = DecodePng(f, at, U32(f, entry + 8), &side);
    EXPECT_EQ(side, read.side);
  }
  return read;
}

IconPixel PixelAt(const std::vector<uint8_t>& f, int image, const IconImage& read, int x, int y) {
  const int side = read.side;
  if (!read.png.empty()) {
    const size_t p = (size_t(y) * side + size_t(x)) * 4;
    return {read.png[p + 2], read.png[p + 1], read.png[p], read.png[p + 3], read.png[p + 3] == 0};
  }
  const size_t entry = 6 + 16 * size_t(image);
  const size_t pixels = U32(f, entry + 12) + 40, mask = pixels + size_t(side) * side * 4;
  const size_t row = size_t(side - 1 - y);  // bottom-up
  const size_t p = pixels + (row * side + size_t(x)) * 4;
  const bool masked = (f[mask + row * ((side + 31) / 32 * 4) + size_t(x) / 8] >> (7 - x % 8)) & 1;
  return {f[p + 2], f[p + 1], f[p], f[p + 3], masked};
}

// At every size: opaque inside the sphere and wholly transparent (masked, black) outside,
// the mask set exactly where the alpha is 0; from 32 pixels up, marks of the picture
// found where the 32-unit design puts them (scaled); white and cyan streaks kept at every
// size, 16 pixels too.
TEST(Icon, SphereOnATransparentGroundWithCoreRimAndStreaksAtEverySize) {
  const std::vector<uint8_t> f = IconFile();
  ASSERT_EQ(U16(f, 4), 5u);
  const struct Mark {
    double x, y;  // in the design's 32 units
    Rgb colour;
    const char* what;
  } marks[] = {{16, 16, {255, 255, 0}, "centre"},      {13, 16, {255, 0, 0}, "core"},
               {20.5, 20.5, {0, 0, 0}, "shadow"},      {4.5, 8.5, {0, 0, 255}, "upper-left rim"},
               {30.5, 16.5, {255, 0, 255}, "right rim"}, {13.5, 29.5, {0, 0, 128}, "bottom rim"},
               {9.5, 16.5, {192, 192, 192}, "lit sphere"}, {21.5, 26.5, {128, 128, 128}, "shaded sphere"}};
  for (int image = 0; image < 5; ++image) {
    const IconImage read = ReadImage(f, image);
    const int side = read.side;
    ASSERT_TRUE(side < 256 || !read.png.empty()) << "the 256-pixel image decodes";
    const double unit = side / 32.0, centre = side / 2.0;
    int white = 0, cyan = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const IconPixel p = PixelAt(f, image, read, x, y);
        // In design units; a pixel reaches 0.71 of its side from its centre.
        const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / unit, reach = 0.75 / unit;
        if (d < 15.6 - reach) {
          EXPECT_EQ(p.a, 255) << side << ": " << x << "," << y;
        }
        if (d > 15.6 + reach) {
          EXPECT_EQ(p.a, 0) << side << ": " << x << "," << y;
        }
        EXPECT_EQ(p.masked, p.a == 0) << side << ": " << x << "," << y;
        if (p.a == 0) {
          EXPECT_EQ(p.r | p.g | p.b, 0) << side << ": transparent pixels are black";
        }
        white += p.r >= 200 && p.g >= 200 && p.b >= 200;
        cyan += p.r <= 64 && p.g >= 200 && p.b >= 200;
      }
    }
    // Below 32 pixels a pixel spans more than a unit and the small marks blend.
    for (const Mark& m : marks) {
      if (side < 32) break;
      const IconPixel p = PixelAt(f, image, read, int(m.x * unit), int(m.y * unit));
      EXPECT_TRUE(p.r == m.colour.r && p.g == m.colour.g && p.b == m.colour.b)
          << side << ": " << m.what << " is " << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_GT(white, side / 4) << side;
    EXPECT_GT(cyan, side / 4) << side;
  }
}

}  // namespace
