/*
 * Measures colours, extents and differences of pictures held as packed RGB bytes. ReadPngPicture
 * fills a Picture, and the measures then read it through At, which checks no bounds, so a region
 * has to be cut with ClipRegion before its pixels are averaged or counted. The box and the two
 * comparisons share ColourDistance with different thresholds, while the strip search relies on
 * Hue. No state is kept between calls.
 */
#include "tests/support/pixels/pixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Widening to size_t before multiplying keeps large pictures from overflowing 32 bits. In a
// picture 10 wide, pixel (2, 1) is number 12 and starts at byte 36.
const uint8_t* At(const Picture& picture, int32_t x, int32_t y) {
  return &picture.Rgb[(size_t(y) * size_t(picture.Width) + size_t(x)) * 3];
}

// floor rather than a plain cast, because FindStrip passes negative values: -2.7 must become -3,
// and the cast alone would cut towards zero.
int32_t Rounded(double value) { return int32_t(std::floor(value + 0.5)); }

}  // namespace

bool ParseRegion(const std::string& text, Region* region) {
  int w = 0, h = 0, x = 0, y = 0, used = 0;
  // %n stores how many characters were read and does not count towards the 4 conversions.
  if (std::sscanf(text.c_str(), "%dx%d+%d+%d%n", &w, &h, &x, &y, &used) != 4) return false;
  // Comparing the length read with the whole text rejects trailing characters, such as "8x8+0+0z".
  if (size_t(used) != text.size() || w < 1 || h < 1 || x < 0 || y < 0) return false;
  *region = {w, h, x, y};
  return true;
}

bool ClipRegion(const Picture& picture, Region* region) {
  // The sum is taken in 64 bits, since X and Width may each be near the 32-bit limit.
  const int64_t right = std::min<int64_t>(int64_t(region->X) + region->Width, picture.Width);
  const int64_t bottom = std::min<int64_t>(int64_t(region->Y) + region->Height, picture.Height);
  if (region->X >= picture.Width || region->Y >= picture.Height || right <= region->X || bottom <= region->Y)
    return false;
  region->Width = int32_t(right - region->X);
  region->Height = int32_t(bottom - region->Y);
  return true;
}

Colour MeanColour(const Picture& picture, const Region& region) {
  double sum[3] = {0, 0, 0};
  for (int32_t y = region.Y; y < region.Y + region.Height; ++y)
    for (int32_t x = region.X; x < region.X + region.Width; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += At(picture, x, y)[c];
  const double count = double(region.Width) * region.Height;
  return {Rounded(sum[0] / count), Rounded(sum[1] / count), Rounded(sum[2] / count)};
}

// The result may be a colour no pixel has: (10, 200, 90) and (40, 20, 95) give (10, 20, 90).
Colour LeastColour(const Picture& picture, const Region& region) {
  int32_t least[3] = {255, 255, 255};
  for (int32_t y = region.Y; y < region.Y + region.Height; ++y)
    for (int32_t x = region.X; x < region.X + region.Width; ++x)
      for (int c = 0; c < 3; ++c) least[c] = std::min<int32_t>(least[c], At(picture, x, y)[c]);
  return {least[0], least[1], least[2]};
}

int32_t LitPercent(const Picture& picture, const Region& region) {
  int64_t lit = 0;
  for (int32_t y = region.Y; y < region.Y + region.Height; ++y)
    for (int32_t x = region.X; x < region.X + region.Width; ++x) {
      const uint8_t* p = At(picture, x, y);
      // The limit is 10.2, so a grey of 10 counts as dark and a grey of 11 as lit.
      if (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] > 0.04 * 255) ++lit;
    }
  return Rounded(100.0 * double(lit) / (double(region.Width) * region.Height));
}

double ColourDistance(const uint8_t* a, const uint8_t* b) {
  double sum = 0;
  for (int c = 0; c < 3; ++c) {
    const double d = double(a[c]) - double(b[c]);
    sum += d * d;
  }
  return std::sqrt(sum / 3) / 255;
}

// With the 2 % limit, a change in one channel alone counts from 9 levels, an equal change in all
// three from 6.
bool DrawnBox(const Picture& picture, Region* box) {
  if (picture.Width == 0 || picture.Height == 0) return false;
  const uint8_t* background = At(picture, 0, 0);
  // The edges start inside out, so the first differing pixel sets all four; right still at -1
  // means none was found.
  int32_t left = picture.Width, top = picture.Height, right = -1, bottom = -1;
  for (int32_t y = 0; y < picture.Height; ++y)
    for (int32_t x = 0; x < picture.Width; ++x)
      if (ColourDistance(At(picture, x, y), background) > 0.02) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return false;
  *box = {right - left + 1, bottom - top + 1, left, top};
  return true;
}

int64_t ChangedPixels(const Picture& a, const Picture& b, double fuzz) {
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int64_t changed = 0;
  for (int32_t y = 0; y < a.Height; ++y)
    for (int32_t x = 0; x < a.Width; ++x)
      if (ColourDistance(At(a, x, y), At(b, x, y)) > fuzz) ++changed;
  return changed;
}

Difference CompareOutside(const Picture& a, const Picture& b, const Region& skip) {
  if (a.Width != b.Width || a.Height != b.Height || a.Width == 0 || a.Height == 0) return {false, 0, 0};
  double sum = 0;
  int64_t channels = 0, far = 0;
  for (int32_t y = 0; y < a.Height; ++y)
    for (int32_t x = 0; x < a.Width; ++x) {
      if (skip.Width > 0 && x >= skip.X && x < skip.X + skip.Width && y >= skip.Y && y < skip.Y + skip.Height)
        continue;
      const uint8_t *p = At(a, x, y), *q = At(b, x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
      channels += 3;
      if (ColourDistance(p, q) > 0.10) ++far;
    }
  // A skip region covering the whole picture leaves nothing to average, and this avoids dividing
  // by zero.
  if (channels == 0) return {false, 0, 0};
  return {true, sum / double(channels), far};
}

double Hue(double r, double g, double b) {
  const double max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
  if (max == min) return -1;
  // Reds leaning to blue come out negative, so a full turn is added and fmod folds the rest back:
  // (255, 0, 51) gives -12, then 348.
  if (max == r) return std::fmod(60 * (g - b) / (max - min) + 360, 360);
  if (max == g) return 60 * (b - r) / (max - min) + 120;
  return 60 * (r - g) / (max - min) + 240;
}

StripExtent FindStrip(const Picture& picture, int32_t row, int32_t left, int32_t right) {
  StripExtent none = {false, 0, 0, false, right - left};
  if (right <= left || row < 0 || row >= picture.Height) return none;
  // The search reaches 20 columns past each end of the track, cut to the picture so that At stays
  // within the row.
  const int32_t from = std::max(0, left - 20), to = std::min(picture.Width, right + 20);
  int32_t first = -1, last = -1;
  for (int32_t x = from; x < to; ++x) {
    const uint8_t* p = At(picture, x, row);
    const int32_t max = std::max(p[0], std::max(p[1], p[2])), min = std::min(p[0], std::min(p[1], p[2]));
    if (max >= 200 && max - min >= 160) {
      if (first < 0) first = x;
      last = x;
    }
  }
  if (first < 0) return none;
  bool ordered = true;
  // Lower than any hue the first sample can have, so that sample always passes the order test.
  double previous = -360;
  for (int k = 0; k < 12; ++k) {
    // The middle of the k-th twelfth: a strip from column 100 to 355 is sampled at 110 first and
    // at 345 last.
    const int32_t centre = int32_t(first + (k + 0.5) * (last - first + 1) / 12);
    double sum[3] = {0, 0, 0};
    for (int32_t x = centre - 2; x <= centre + 2; ++x) {
      if (x < from || x >= to) continue;  // beyond the row read: black
      for (int c = 0; c < 3; ++c) sum[c] += At(picture, x, row)[c];
    }
    // Sums serve as well as means, because scaling all three channels alike leaves the hue
    // unchanged.
    double h = Hue(sum[0], sum[1], sum[2]);
    // A first red of 355 becomes -5, so the rising hues after it still compare as greater.
    if (k == 0 && h > 300) h -= 360;
    if (h <= previous) ordered = false;
    previous = h;
  }
  const double width = right - left;
  // With a track from 100 to 300 and a strip from 95 to 304, the ends are -25 and 1025.
  return {true, Rounded((first - left) * 1000 / width), Rounded((last + 1 - left) * 1000 / width), ordered,
          right - left};
}

bool ReadPngPicture(const char* path, Picture* picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    *error = std::string("cannot read ") + path + ": " + image.message;
    return false;
  }
  // Set after the header is read and before PNG_IMAGE_SIZE, which sizes the buffer from it. Asking
  // for RGB instead would make libpng blend the alpha away.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    *error = std::string("cannot decode ") + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  // The caller's picture is first touched here, so a failed read leaves it as it was.
  picture->Width = int32_t(image.width);
  picture->Height = int32_t(image.height);
  picture->Rgb.resize(size_t(image.width) * image.height * 3);
  for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i)
    std::memcpy(&picture->Rgb[i * 3], &rgba[i * 4], 3);
  return true;
}
