// Where a screenshot is lit: the pixel analysis of the end-to-end tests, portable so that
// it is tested natively on pictures made in the test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // 3 bytes a pixel, rows top first
};

// A binary PPM (P6, maxval 255, comments allowed in the header) into *image. False, with
// the reason in *error, for anything else, a truncated file included.
bool ReadPpm(const std::string& bytes, RgbImage* image, std::string* error);

// A rectangle of the image: columns X .. X+Width-1, rows Y .. Y+Height-1.
struct ImageRegion {
  int X, Y, Width, Height;
};
// "WxH+X+Y" into *region; false for any other text.
bool ParseRegion(const std::string& text, ImageRegion* region);

struct LitMeasure {
  int64_t Count = 0;                        // lit pixels; 0 leaves the rest unset
  double CentreX = 0, CentreY = 0;          // their mean position, in image pixels (a pixel's centre is +0.5)
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // their bounding box, right and bottom exclusive
};
// The pixels of `region` (clipped to the image) with a channel above `threshold`.
LitMeasure MeasureLit(const RgbImage& image, ImageRegion region, int threshold);

// The pixels at the same place in two regions of one size (clipped to the image) whose
// channels differ by more than `tolerance` in any channel; -1 when the sizes differ.
int64_t DifferingPixels(const RgbImage& image, ImageRegion a, ImageRegion b, int tolerance);
