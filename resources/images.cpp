#include "resources/images.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include <zlib.h>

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

void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A PNG chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  PutU32BigEndian(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32BigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

uint8_t Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int toLeft = std::abs(p - left), toUp = std::abs(p - up), toUpLeft = std::abs(p - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return uint8_t(left);
  return uint8_t(toUp <= toUpLeft ? up : upLeft);
}

// Row `y` of RGBA `pixels` (side x side, top-down) through PNG filter `type` (0 none,
// 1 sub, 2 up, 3 average, 4 Paeth), behind its type byte.
std::vector<uint8_t> FilterRow(const std::vector<uint8_t>& pixels, int side, int y, int type) {
  const size_t rowBytes = size_t(side) * 4;
  const uint8_t* row = pixels.data() + size_t(y) * rowBytes;
  const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
  std::vector<uint8_t> out(1, uint8_t(type));
  for (size_t i = 0; i < rowBytes; ++i) {
    const int left = i >= 4 ? row[i - 4] : 0, up = above ? above[i] : 0, upLeft = above && i >= 4 ? above[i - 4] : 0;
    const int predicted = type == 1   ? left
                          : type == 2 ? up
                          : type == 3 ? (left + up) / 2
                          : type == 4 ? Paeth(left, up, upLeft)
                                      : 0;
    out.push_back(uint8_t(row[i] - predicted));
  }
  return out;
}

// The usual choice of filter: the one whose bytes, taken as signed, sum smallest.
std::vector<uint8_t> BestFilteredRow(const std::vector<uint8_t>& pixels, int side, int y) {
  std::vector<uint8_t> best;
  long bestSum = 0;
  for (int type = 0; type <= 4; ++type) {
    std::vector<uint8_t> row = FilterRow(pixels, side, y, type);
    long sum = 0;
    for (size_t i = 1; i < row.size(); ++i) sum += std::abs(int(int8_t(row[i])));
    if (best.empty() || sum < bestSum) {
      best.swap(row);
      bestSum = sum;
    }
  }
  return best;
}

// BGRA top-down `pixels` as a PNG file: 8-bit RGBA, not interlaced, no other chunk, so
// the same pixels always give the same bytes.
std::vector<uint8_t> PngFile(const std::vector<uint8_t>& bgra, int side) {
  std::vector<uint8_t> rgba = bgra;
  for (size_t p = 0; p < rgba.size(); p += 4) std::swap(rgba[p], rgba[p + 2]);
  std::vector<uint8_t> filtered;
  for (int y = 0; y < side; ++y) {
    const std::vector<uint8_t> row = BestFilteredRow(rgba, side, y);
    filtered.insert(filtered.end(), row.begin(), row.end());
  }
  uLongf packedSize = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), Z_BEST_COMPRESSION) != Z_OK)
    std::abort();  // only when out of memory, on the build machine
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32BigEndian(header, uint32_t(side));
  PutU32BigEndian(header, uint32_t(side));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// One image as the icon file holds it: from PngFromSide up a PNG file, below it a
// 40-byte header (height twice the side: image and mask), the pixels bottom-up and the
// mask, set where the image is wholly transparent, for whatever draws without alpha.
std::vector<uint8_t> IconImage(int size) {
  const std::vector<uint8_t> pixels = DrawIcon(size);
  if (size >= PngFromSide) return PngFile(pixels, size);
  std::vector<uint8_t> out;
  PutInfoHeader(out, size, 2 * size, 32, uint32_t(pixels.size()) + MaskRowBytes(size) * uint32_t(size), 0);
  for (int y = size - 1; y >= 0; --y)  // bottom-up
    out.insert(out.end(), pixels.begin() + ptrdiff_t(y) * size * 4, pixels.begin() + ptrdiff_t(y + 1) * size * 4);
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(MaskRowBytes(size), 0);
    for (int x = 0; x < size; ++x)
      if (pixels[(size_t(y) * size + size_t(x)) * 4 + 3] == 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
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
  std::vector<uint8_t> images[IconImageCount];
  for (int i = 0; i < IconImageCount; ++i) images[i] = IconImage(IconSizes[i]);
  std::vector<uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icon
  PutU16(out, IconImageCount);
  uint32_t offset = 6 + 16 * IconImageCount;
  for (int i = 0; i < IconImageCount; ++i) {
    const int size = IconSizes[i];
    out.push_back(uint8_t(size));  // 256 is written as 0
    out.push_back(uint8_t(size));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits a pixel
    PutU32(out, uint32_t(images[i].size()));
    PutU32(out, offset);
    offset += uint32_t(images[i].size());
  }
  for (const std::vector<uint8_t>& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}
