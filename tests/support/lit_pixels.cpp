/*
 * Turns the bytes of a binary PPM into an RgbImage and measures rectangles of it. ReadPpm checks
 * the header and the pixel length before it touches the image, so a refused file leaves the
 * caller's image as it was. ParseRegion makes a rectangle from text, and MeasureLit and
 * DifferingPixels then walk the pixels row by row, finding each at (y * Width + x) * 3. Nothing is
 * kept between calls.
 */
#include "tests/support/lit_pixels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>

namespace {
// The next header number of a PPM, past white space and '#' comments; -1 when none.
long HeaderNumber(const std::string& bytes, size_t* at) {
  while (*at < bytes.size()) {
    const unsigned char c = bytes[*at];
    if (c == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    } else if (std::isspace(c)) {
      ++*at;
    } else {
      break;
    }
  }
  long value = -1;
  // The bound stops the value at nine digits, which fits a 32-bit long; a longer number is still
  // far above the size limit in ReadPpm.
  while (*at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[*at])) && value < 100000000) {
    value = (value < 0 ? 0 : value * 10) + (bytes[*at] - '0');
    ++*at;
  }
  return value;
}
}  // namespace

bool ReadPpm(const std::string& bytes, RgbImage* image, std::string* error) {
  if (bytes.compare(0, 2, "P6") != 0) return *error = "not a binary PPM (P6)", false;
  size_t at = 2;
  // The three initialisers run left to right, each moving `at` on, so they must stay in the
  // header's order.
  const long width = HeaderNumber(bytes, &at), height = HeaderNumber(bytes, &at), maxval = HeaderNumber(bytes, &at);
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return *error = "bad PPM size", false;
  if (maxval != 255) return *error = "PPM maxval is not 255", false;
  if (at >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[at]))) return *error = "bad PPM header", false;
  ++at;  // the one white-space byte before the pixels
  const size_t size = size_t(width) * size_t(height) * 3;
  // `at` is at most the length here, so the subtraction cannot wrap. Bytes after the pixels are
  // ignored.
  if (bytes.size() - at < size) return *error = "PPM pixels truncated", false;
  image->Width = int(width);
  image->Height = int(height);
  image->Rgb.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
  return true;
}

bool ParseRegion(const std::string& text, ImageRegion* region) {
  int w, h, x, y, end = 0;
  // %n stores how much was read and is not counted in the 4: "10x20+3+4" gives end 9, its full
  // length, while a trailing character makes the lengths differ.
  if (std::sscanf(text.c_str(), "%dx%d+%d+%d%n", &w, &h, &x, &y, &end) != 4 || end != int(text.size())) return false;
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
  *region = {x, y, w, h};
  return true;
}

LitMeasure MeasureLit(const RgbImage& image, ImageRegion region, int threshold) {
  LitMeasure out;
  const int x0 = std::max(region.X, 0), y0 = std::max(region.Y, 0);
  // Added in 64 bits, since X + Width may pass the int range. A region wholly outside the image
  // leaves the loops empty and Count 0.
  const int x1 = int(std::min<int64_t>(int64_t(region.X) + region.Width, image.Width));
  const int y1 = int(std::min<int64_t>(int64_t(region.Y) + region.Height, image.Height));
  double sumX = 0, sumY = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &image.Rgb[(size_t(y) * size_t(image.Width) + size_t(x)) * 3];
      // The brightest channel decides, and one equal to the threshold is not lit.
      if (std::max({p[0], p[1], p[2]}) <= threshold) continue;
      // The first lit pixel starts the box, as the zeros in LitMeasure would pin Left and Top to
      // 0. A lone pixel at (3, 5) gives Left 3, Right 4 and CentreX 3.5.
      if (out.Count == 0) {
        out.Left = out.Right = x;
        out.Top = out.Bottom = y;
      }
      out.Left = std::min(out.Left, x);
      out.Right = std::max(out.Right, x + 1);
      out.Top = std::min(out.Top, y);
      out.Bottom = std::max(out.Bottom, y + 1);
      sumX += x + 0.5;
      sumY += y + 0.5;
      ++out.Count;
    }
  }
  if (out.Count > 0) {
    out.CentreX = sumX / double(out.Count);
    out.CentreY = sumY / double(out.Count);
  }
  return out;
}

int64_t DifferingPixels(const RgbImage& image, ImageRegion a, ImageRegion b, int tolerance) {
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int64_t count = 0;
  for (int y = 0; y < a.Height; ++y) {
    for (int x = 0; x < a.Width; ++x) {
      const int64_t ax = int64_t(a.X) + x, ay = int64_t(a.Y) + y, bx = int64_t(b.X) + x, by = int64_t(b.Y) + y;
      // A pair is left out as soon as either pixel lies past the right or bottom edge.
      if (ax >= image.Width || ay >= image.Height || bx >= image.Width || by >= image.Height) continue;
      const uint8_t* p = &image.Rgb[(size_t(ay) * size_t(image.Width) + size_t(ax)) * 3];
      const uint8_t* q = &image.Rgb[(size_t(by) * size_t(image.Width) + size_t(bx)) * 3];
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
          ++count;
          // One channel is enough; without the break a pixel could count up to three times.
          break;
        }
      }
    }
  }
  return count;
}
