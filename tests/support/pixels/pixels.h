// The measures the end-to-end scripts take of screenshots and frames: mean and least
// colour of a region, the share of lit pixels, the box of what is drawn, how many pixels
// two pictures differ in, and where the configuration dialog's colour strip lies under
// its slider. Portable, so each is tested natively; quillo-pixels runs them on PNG files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB, rows top to bottom, three bytes a pixel.
struct Picture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3 bytes
};

// Any PNG file as 8-bit RGB; an alpha channel is dropped, not blended, as the pictures
// here are opaque screenshots and frames. False with "cannot read PATH: REASON" (or
// decode) in *error.
bool ReadPngPicture(const char* path, Picture* picture, std::string* error);

// A rectangle of pixels, ImageMagick's "WxH+X+Y".
struct Region {
  int32_t Width, Height, X, Y;
};
// Parses "WxH+X+Y" (W and H at least 1, X and Y at least 0); false for anything else.
bool ParseRegion(const std::string& text, Region* region);
// The region cut to the picture; false when nothing of it lies inside.
bool ClipRegion(const Picture& picture, Region* region);

struct Colour {
  int32_t R, G, B;
};
// Each channel's mean over the region, rounded to the nearest (halves up). The region
// must lie inside the picture (ClipRegion).
Colour MeanColour(const Picture& picture, const Region& region);
// Each channel's least value over the region, channel by channel.
Colour LeastColour(const Picture& picture, const Region& region);
// The share of the region's pixels, in whole percent rounded to the nearest, whose luma
// (0.299 R + 0.587 G + 0.114 B) is above 4 % of full scale.
int32_t LitPercent(const Picture& picture, const Region& region);

// The smallest box holding every pixel that differs from the background, the colour of
// the top-left pixel (black around the scene, a compositor's own grey around nothing),
// by more than 2 % (the distance below); false when the picture is all background.
bool DrawnBox(const Picture& picture, Region* box);

// The distance of two colours as a share of full scale: the root of the mean of the
// three channels' squared differences, over 255. 0 for equal colours, 1 for black and white.
double ColourDistance(const uint8_t* a, const uint8_t* b);
// The number of pixels whose colours are further apart than `fuzz` (a share of full
// scale); -1 when the pictures differ in size.
int64_t ChangedPixels(const Picture& a, const Picture& b, double fuzz);

// How far two pictures of one size are apart outside a region left out (`skip`, or
// none when its Width is 0): the mean absolute channel difference, in 255ths, and the
// number of pixels further apart than 10 % (ColourDistance). Found false for pictures of
// different sizes.
struct Difference {
  bool Found;
  double MeanChannel;
  int64_t FarPixels;
};
Difference CompareOutside(const Picture& a, const Picture& b, const Region& skip);

// Where the colour strip lies along row `row` of a screenshot, under a slider track from
// column `left` to `right` (right past the last): the strip's pixels are saturated at
// full brightness (brightest channel at least 200, at least 160 above the dimmest), the
// dialog and the track are grey. First and Last are the strip's first column and the
// column past its last, in thousandths of the track's width from its left end (rounded
// to the nearest; outside 0..1000 when the strip overhangs the track). Ordered is true
// when twelve evenly spaced samples across the strip, each the mean of five columns (the
// platform may merge two columns of a bitmap into one), run through the hues in order
// from red to magenta; red may lean to either side of 0. Found is false when no strip
// pixel lies within 20 columns of the track, or the track is empty.
struct StripExtent {
  bool Found;
  int32_t First, Last;
  bool Ordered;
  int32_t TrackWidth;
};
StripExtent FindStrip(const Picture& picture, int32_t row, int32_t left, int32_t right);
// The hue of a colour in degrees, 0 up to 360 (red 0, green 120, blue 240); -1 for grey.
double Hue(double r, double g, double b);
