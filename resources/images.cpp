#include "resources/images.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int StripWidth = 256;
constexpr int StripHeight = 16;
constexpr int32_t StripPixelsPerMetre = 2952;  // 75 dots per inch
constexpr int IconSize = 32;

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

// The standard 16-colour palette, in its usual order.
constexpr Rgb Palette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
enum : uint8_t { Black = 0, Navy = 4, Silver = 7, Grey = 8, Red = 9, Yellow = 11, Blue = 12, Magenta = 13,
                 Cyan = 14, White = 15 };

// Icon pixels, top-down, one palette index each; Transparent marks the outside.
constexpr uint8_t Transparent = 0xFF;
struct IconPicture {
  uint8_t pixel[IconSize][IconSize];  // [y][x], y from the top
};

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

void DrawLine(IconPicture& picture, int x0, int y0, int x1, int y1, uint8_t colour) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (picture.pixel[y0][x0] != Transparent) picture.pixel[y0][x0] = colour;
    if (x0 == x1 && y0 == y1) return;
    int twice = 2 * error;
    if (twice >= dy) { error += dy; x0 += sx; }
    if (twice <= dx) { error += dx; y0 += sy; }
  }
}

void DrawDisc(IconPicture& picture, double cx, double cy, double radius, uint8_t colour) {
  for (int y = 0; y < IconSize; ++y)
    for (int x = 0; x < IconSize; ++x)
      if (Distance(x + 0.5, y + 0.5, cx, cy) < radius) picture.pixel[y][x] = colour;
}

IconPicture DrawIcon() {
  IconPicture picture;
  const double centre = IconSize / 2.0, radius = 15.6, rim = 12.6;
  for (int y = 0; y < IconSize; ++y) {
    for (int x = 0; x < IconSize; ++x) {
      double px = x + 0.5 - centre, py = y + 0.5 - centre, d = std::hypot(px, py);
      // -1 toward the upper left, +1 toward the lower right.
      double diagonal = d > 0 ? (px + py) / (d * std::sqrt(2.0)) : 0;
      uint8_t colour;
      if (d >= radius) colour = Transparent;
      else if (d < rim) colour = diagonal < 0.1 ? Silver : Grey;
      else if (diagonal < -0.1) colour = Blue;
      else colour = px >= py ? Magenta : Navy;
      picture.pixel[y][x] = colour;
    }
  }
  // Streaks from the core out to the rim, zigzagging like the bolts of the scene.
  struct Streak {
    int points[4][2];
    uint8_t colour;
  };
  const Streak streaks[] = {
      {{{16, 16}, {11, 12}, {9, 7}, {5, 6}}, White},
      {{{16, 16}, {21, 12}, {23, 8}, {27, 6}}, Cyan},
      {{{16, 16}, {22, 19}, {25, 23}, {29, 22}}, White},
      {{{16, 16}, {12, 21}, {9, 23}, {7, 27}}, Cyan},
      {{{16, 16}, {17, 22}, {15, 26}, {17, 30}}, White},
  };
  for (const Streak& s : streaks)
    for (int i = 0; i < 3; ++i)
      DrawLine(picture, s.points[i][0], s.points[i][1], s.points[i + 1][0], s.points[i + 1][1], s.colour);
  DrawDisc(picture, centre + 1.5, centre + 1.5, 5.5, Black);  // the core's shadow, down and right
  DrawDisc(picture, centre, centre, 4.0, Red);
  DrawDisc(picture, centre, centre, 1.8, Yellow);
  return picture;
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

std::vector<uint8_t> IconFile() {
  const IconPicture picture = DrawIcon();
  const uint32_t colourBytes = IconSize * IconSize / 2;  // 4 bits a pixel, rows of 16 bytes
  const uint32_t maskBytes = IconSize * 4;               // 1 bit a pixel, rows of 4 bytes
  const uint32_t imageBytes = 40 + 16 * 4 + colourBytes + maskBytes;
  std::vector<uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icon
  PutU16(out, 1);  // one image
  out.push_back(IconSize);
  out.push_back(IconSize);
  out.push_back(16);  // colours
  out.push_back(0);
  PutU16(out, 1);  // planes
  PutU16(out, 4);  // bits a pixel
  PutU32(out, imageBytes);
  PutU32(out, 6 + 16);
  // An icon's header counts the colour image and the mask: twice the height.
  PutInfoHeader(out, IconSize, 2 * IconSize, 4, colourBytes + maskBytes, 0);
  for (const Rgb& c : Palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = IconSize - 1; y >= 0; --y) {
    for (int x = 0; x < IconSize; x += 2) {
      uint8_t left = picture.pixel[y][x], right = picture.pixel[y][x + 1];
      out.push_back(uint8_t((left == Transparent ? 0 : left) << 4 | (right == Transparent ? 0 : right)));
    }
  }
  for (int y = IconSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < 4; ++byte) {
      uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (picture.pixel[y][byte * 8 + bit] == Transparent) bits |= uint8_t(0x80 >> bit);
      out.push_back(bits);
    }
  }
  return out;
}
