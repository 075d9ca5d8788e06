#include "resources/images.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {
constexpr int StripWidth = 256;
constexpr int StripHeight = 16;
constexpr int32_t StripPixelsPerMetre = 2952;  // 75 dots per inch

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, int bitCount, uint32_t imageBytes,
                   int32_t pixelsPerMetre) {
  PutU32(out, 40);
  PutU32(out, uint32_t(width));
  PutU32(out, uint32_t(height));
  PutU16(out, 1);  // planes
  PutU16(out, uint32_t(bitCount));
  PutU32(out, 0);  // BI_RGB
  PutU32(out, imageBytes);
  PutU32(out, uint32_t(pixelsPerMetre));
  PutU32(out, uint32_t(pixelsPerMetre));
  PutU32(out, 0);  // colours used: all that the bit count allows
  PutU32(out, 0);  // colours important: all
}

// top * step / steps, rounded to nearest.
uint8_t Ramp(int step, int steps, int top) { return uint8_t((2 * top * step + steps) / (2 * steps)); }

struct Rgb {
  uint8_t r, g, b;
};

// Six legs between the hue corners, one channel changing on each; the last leg stops
// at blue 15 instead of 0, so column 255 is not red again.
Rgb StripColour(int x) {
  if (x < 43) return {255, Ramp(x, 43, 255), 0};
  if (x < 85) return {uint8_t(255 - Ramp(x - 43, 42, 255)), 255, 0};
  if (x < 128) return {0, 255, Ramp(x - 85, 43, 255)};
  if (x < 171) return {0, uint8_t(255 - Ramp(x - 128, 43, 255)), 255};
  if (x < 213) return {Ramp(x - 171, 42, 255), 0, 255};
  return {255, 0, uint8_t(255 - Ramp(x - 213, 42, 240))};
}

// The icon is drawn in a design square of 32 units, whatever its size in pixels.
constexpr double Design = 32.0;
// Each pixel is the mean of Samples x Samples points, so edges are smooth at every size.
constexpr int Samples = 4;

constexpr Rgb Black = {0, 0, 0}, Navy = {0, 0, 128}, Silver = {192, 192, 192}, Grey = {128, 128, 128},
              Red = {255, 0, 0}, Yellow = {255, 255, 0}, Blue = {0, 0, 255}, Magenta = {255, 0, 255},
              Cyan = {0, 255, 255}, White = {255, 255, 255};

// Streaks from the core out to the rim, zigzagging like the bolts of the scene, in
// design units.
struct Streak {
  double points[4][2];
  Rgb colour;
};
constexpr Streak Streaks[] = {
    {{{16.5, 16.5}, {11.5, 12.5}, {9.5, 7.5}, {5.5, 6.5}}, White},
    {{{16.5, 16.5}, {21.5, 12.5}, {23.5, 8.5}, {27.5, 6.5}}, Cyan},
    {{{16.5, 16.5}, {22.5, 19.5}, {25.5, 23.5}, {29.5, 22.5}}, White},
    {{{16.5, 16.5}, {12.5, 21.5}, {9.5, 23.5}, {7.5, 27.5}}, Cyan},
    {{{16.5, 16.5}, {17.5, 22.5}, {15.5, 26.5}, {17.5, 30.5}}, White},
};

double SegmentDistance(double x, double y, const double a[2], const double b[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  double t = ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(x - (a[0] + t * dx), y - (a[1] + t * dy));
}

// The colour at a design point, false outside the sphere. `halfWidth` is a streak's
// half width in design units: a pixel wide at least, so small sizes keep their streaks.
bool DesignColour(double x, double y, double halfWidth, Rgb* colour) {
  const double centre = Design / 2, radius = 15.6, rim = 12.6;
  const double px = x - centre, py = y - centre, d = std::hypot(px, py);
  if (d >= radius) return false;
  // -1 toward the upper left, +1 toward the lower right.
  const double diagonal = d > 0 ? (px + py) / (d * std::sqrt(2.0)) : 0;
  if (d < rim) *colour = diagonal < 0.1 ? Silver : Grey;
  else if (diagonal < -0.1) *colour = Blue;
  else *colour = px >= py ? Magenta : Navy;
  for (const Streak& s : Streaks)
    for (int i = 0; i < 3; ++i)
      if (SegmentDistance(x, y, s.points[i], s.points[i + 1]) < halfWidth) *colour = s.colour;
  // The core's shadow (down and right), the core and its centre, over everything.
  if (std::hypot(x - centre - 1.5, y - centre - 1.5) < 5.5) *colour = Black;
  if (d < 4.0) *colour = Red;
  if (d < 1.8) *colour = Yellow;
  return true;
}

// One image's pixels, top-down: blue, green, red, alpha (straight, not premultiplied).
std::vector<uint8_t> DrawIcon(int size) {
  std::vector<uint8_t> pixels;
  const double unit = Design / size, halfWidth = std::max(0.55, 0.5 * unit);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int inside = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          Rgb c;
          if (!DesignColour((x + (sx + 0.5) / Samples) * unit, (y + (sy + 0.5) / Samples) * unit, halfWidth, &c))
            continue;
          ++inside;
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      const int all = Samples * Samples;
      pixels.push_back(uint8_t(inside ? (b + inside / 2) / inside : 0));
      pixels.push_back(uint8_t(inside ? (g + inside / 2) / inside : 0));
      pixels.push_back(uint8_t(inside ? (r + inside / 2) / inside : 0));
      pixels.push_back(uint8_t((inside * 255 + all / 2) / all));
    }
  }
  return pixels;
}

// An icon's AND mask: one bit a pixel, rows padded to 4 bytes.
uint32_t MaskRowBytes(int size) { return uint32_t((size + 31) / 32 * 4); }
uint32_t IconImageBytes(int size) {
  return 40 + uint32_t(size) * uint32_t(size) * 4 + MaskRowBytes(size) * uint32_t(size);
}
}  // namespace

std::vector<uint8_t> ColourStripFile() {
  const uint32_t pixelBytes = StripWidth * 3 * StripHeight;  // rows of 768 bytes need no padding
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutU32(out, 14 + 40 + pixelBytes);
  PutU32(out, 0);
  PutU32(out, 14 + 40);
  PutInfoHeader(out, StripWidth, StripHeight, 24, pixelBytes, StripPixelsPerMetre);
  for (int row = 0; row < StripHeight; ++row) {
    for (int x = 0; x < StripWidth; ++x) {
      Rgb c = StripColour(x);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
  }
  return out;
}

const int IconSizes[IconImageCount] = {16, 24, 32, 48, 256};

std::vector<uint8_t> IconFile() {
  std::vector<uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icon
  PutU16(out, IconImageCount);
  uint32_t offset = 6 + 16 * IconImageCount;
  for (int size : IconSizes) {
    out.push_back(uint8_t(size));  // 256 is written as 0
    out.push_back(uint8_t(size));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits a pixel
    PutU32(out, IconImageBytes(size));
    PutU32(out, offset);
    offset += IconImageBytes(size);
  }
  for (int size : IconSizes) {
    const std::vector<uint8_t> pixels = DrawIcon(size);
    // An icon's header counts the colour image and the mask: twice the height.
    PutInfoHeader(out, size, 2 * size, 32, uint32_t(pixels.size()) + MaskRowBytes(size) * uint32_t(size), 0);
    for (int y = size - 1; y >= 0; --y)  // bottom-up
      out.insert(out.end(), pixels.begin() + ptrdiff_t(y) * size * 4, pixels.begin() + ptrdiff_t(y + 1) * size * 4);
    // Set where the image is wholly transparent, for whatever draws without alpha.
    for (int y = size - 1; y >= 0; --y) {
      std::vector<uint8_t> row(MaskRowBytes(size), 0);
      for (int x = 0; x < size; ++x)
        if (pixels[(size_t(y) * size + size_t(x)) * 4 + 3] == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}
