// The end-to-end scripts' picture measures (tests/support/pixels) on small pictures made
// here, whose answers are known pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/pixels/pixels.h"

namespace {

Picture Filled(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  Picture p;
  p.Width = w;
  p.Height = h;
  for (int32_t i = 0; i < w * h; ++i) p.Rgb.insert(p.Rgb.end(), {r, g, b});
  return p;
}
void Set(Picture* p, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* at = &p->Rgb[(size_t(y) * p->Width + x) * 3];
  at[0] = r, at[1] = g, at[2] = b;
}
// The fully saturated colour of a hue in degrees (0 red, 120 green, 240 blue).
void SetHue(Picture* p, int32_t x, int32_t y, double hue) {
  // fmod keeps the sign of its argument, so 360 is added first to bring a slightly negative hue
  // into range: -4 becomes 356, which falls in the last sector and gives 255, 0, 17.
  const double h = std::fmod(hue + 360, 360) / 60;
  const double f = h - std::floor(h);
  // Within a 60-degree sector one channel is full, one is zero and the third rises with f or falls
  // with it. Hue 30 has f 0.5, so up is 128 and the colour 255, 128, 0.
  const uint8_t up = uint8_t(255 * f + 0.5), down = uint8_t(255 * (1 - f) + 0.5);
  switch (int(h)) {
    case 0: return Set(p, x, y, 255, up, 0);
    case 1: return Set(p, x, y, down, 255, 0);
    case 2: return Set(p, x, y, 0, 255, up);
    case 3: return Set(p, x, y, 0, down, 255);
    case 4: return Set(p, x, y, up, 0, 255);
    default: return Set(p, x, y, 255, 0, down);
  }
}

TEST(Pixels, RegionsParseAsImageMagickWritesThemAndAreCutToThePicture) {
  const struct {
    const char* text;
    bool ok;
    // The fields follow the order of the text, width, height, x, y, so 20x10+3+4 is {20, 10, 3,
    // 4}.
    Region region;
  } cases[] = {
      {"20x10+3+4", true, {20, 10, 3, 4}}, {"1x1+0+0", true, {1, 1, 0, 0}},
      {"0x10+0+0", false, {}},             {"10x10-1+0", false, {}},
      {"10x10+0", false, {}},              {"10x10+0+0 ", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    Region r = {};
    EXPECT_EQ(ParseRegion(c.text, &r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.Width, c.region.Width) << c.text;
      EXPECT_EQ(r.Height, c.region.Height) << c.text;
      EXPECT_EQ(r.X, c.region.X) << c.text;
      EXPECT_EQ(r.Y, c.region.Y) << c.text;
    }
  }
  const Picture p = Filled(8, 6, 0, 0, 0);
  // From (5, 4) an 8 x 6 picture has 8 - 5 = 3 columns and 6 - 4 = 2 rows left.
  Region r = {10, 10, 5, 4};
  ASSERT_TRUE(ClipRegion(p, &r));
  EXPECT_EQ(r.Width, 3);
  EXPECT_EQ(r.Height, 2);
  // The last column is 7, so nothing remains from x 8 and the clip answers false.
  r = {2, 2, 8, 0};
  EXPECT_FALSE(ClipRegion(p, &r)) << "starts past the right edge";
}

TEST(Pixels, MeanRoundsHalvesUpAndLeastIsPerChannel) {
  Picture p = Filled(2, 1, 0, 10, 200);
  Set(&p, 1, 0, 1, 20, 100);
  const Region both = {2, 1, 0, 0};
  const Colour mean = MeanColour(p, both);
  EXPECT_EQ(mean.R, 1) << "0.5 rounds up";
  EXPECT_EQ(mean.G, 15);
  EXPECT_EQ(mean.B, 150);
  // The least is taken channel by channel, so 0, 10, 100 is the colour of neither pixel.
  const Colour least = LeastColour(p, both);
  EXPECT_EQ(least.R, 0);
  EXPECT_EQ(least.G, 10);
  EXPECT_EQ(least.B, 100);
  const Colour second = MeanColour(p, {1, 1, 1, 0});
  EXPECT_EQ(second.R, 1);
  EXPECT_EQ(second.B, 100);
}

TEST(Pixels, LitMeansLumaAboveFourPercent) {
  // 4 % of 255 is 10.2: grey 10 is dark, 11 lit; blue counts for 0.114 of its value.
  const struct {
    // Red has the usual luma weight of 0.299: 35 gives 10.47, above the 10.2 limit, and 34 gives
    // 10.17, below it.
    uint8_t r, g, b;
    bool lit;
  } cases[] = {{10, 10, 10, false}, {11, 11, 11, true}, {0, 0, 89, false}, {0, 0, 90, true}, {35, 0, 0, true},
               {34, 0, 0, false}};
  for (const auto& c : cases) {
    Picture p = Filled(4, 1, 0, 0, 0);
    Set(&p, 2, 0, c.r, c.g, c.b);
    // One lit pixel out of four is 25 percent.
    EXPECT_EQ(LitPercent(p, {4, 1, 0, 0}), c.lit ? 25 : 0) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
  EXPECT_EQ(LitPercent(Filled(3, 1, 255, 255, 255), {3, 1, 0, 0}), 100);
}

TEST(Pixels, DrawnBoxHoldsEveryPixelMoreThanTwoPercentFromTheBackground) {
  Picture p = Filled(10, 8, 0, 0, 0);
  Region box = {};
  EXPECT_FALSE(DrawnBox(p, &box)) << "all black";
  Set(&p, 3, 2, 200, 0, 0);
  Set(&p, 7, 5, 0, 0, 9);  // distance 9 / sqrt(3) / 255 = 0.020: just past 2 %
  Set(&p, 9, 7, 5, 5, 5);  // 5 / 255 = 0.0196: black within the fuzz
  ASSERT_TRUE(DrawnBox(p, &box));
  // Both ends count: columns 3 to 7 make 5 and rows 2 to 5 make 4. Had the faint grey at (9, 7)
  // been taken in, the box would be 7 x 6.
  EXPECT_EQ(box.Width, 5);
  EXPECT_EQ(box.Height, 4);
  EXPECT_EQ(box.X, 3);
  EXPECT_EQ(box.Y, 2);
  // The background is the top-left pixel's colour: a grey picture is all background.
  Picture grey = Filled(6, 4, 100, 100, 100);
  EXPECT_FALSE(DrawnBox(grey, &box));
  // Black is the drawn colour here, because it differs from the grey in the corner.
  Set(&grey, 4, 1, 0, 0, 0);
  ASSERT_TRUE(DrawnBox(grey, &box));
  EXPECT_EQ(box.Width, 1);
  EXPECT_EQ(box.X, 4);
  EXPECT_EQ(box.Y, 1);
}

TEST(Pixels, ChangedPixelsCountsThoseBeyondTheFuzz) {
  Picture a = Filled(4, 2, 100, 100, 100), b = a;
  EXPECT_EQ(ChangedPixels(a, b, 0.02), 0);
  Set(&b, 0, 0, 106, 106, 106);  // 6 / 255 = 0.0235
  Set(&b, 1, 0, 105, 105, 105);  // 0.0196
  Set(&b, 2, 1, 100, 100, 0);    // far
  EXPECT_EQ(ChangedPixels(a, b, 0.02), 2);
  // A fuzz of 0 counts the three altered pixels but not the equal ones, so a distance must exceed
  // the fuzz.
  EXPECT_EQ(ChangedPixels(a, b, 0.0), 3);
  // -1 keeps pictures that cannot be compared apart from 0, which means no change.
  EXPECT_EQ(ChangedPixels(a, Filled(4, 3, 0, 0, 0), 0.02), -1) << "sizes differ";
}

TEST(Pixels, CompareOutsideLeavesTheSkippedRegionOut) {
  Picture a = Filled(4, 4, 0, 0, 0), b = a;
  Set(&b, 0, 0, 255, 255, 255);  // inside the skipped corner
  Set(&b, 3, 3, 30, 0, 0);       // 30 / sqrt(3) / 255 = 0.068: not far
  Set(&b, 3, 2, 0, 60, 0);       // 0.136: far
  Difference d = CompareOutside(a, b, {2, 2, 0, 0});
  ASSERT_TRUE(d.Found);
  // Skipping the 2 x 2 corner leaves 12 pixels of three channels, so the mean is (30 + 60) / 36 =
  // 2.5.
  EXPECT_DOUBLE_EQ(d.MeanChannel, 90.0 / (12 * 3));
  EXPECT_EQ(d.FarPixels, 1);
  // A region of no size skips nothing: the white corner adds 3 * 255 = 765 to the sum and becomes
  // the second far pixel.
  d = CompareOutside(a, b, {0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(d.MeanChannel, (90.0 + 765) / (16 * 3));
  EXPECT_EQ(d.FarPixels, 2);
  EXPECT_FALSE(CompareOutside(a, Filled(3, 4, 0, 0, 0), {0, 0, 0, 0}).Found);
}

TEST(Pixels, HueRunsFromRedThroughGreenAndBlue) {
  // Grey has no hue and answers -1. A trace of blue in red lies just short of the full turn, not
  // below 0: 360 - 60 / 255 = 359.76.
  const struct {
    double r, g, b, hue;
  } cases[] = {{255, 0, 0, 0},     {255, 255, 0, 60},  {0, 255, 0, 120}, {0, 255, 255, 180},
               {0, 0, 255, 240},   {255, 0, 255, 300}, {255, 0, 1, 359.76}, {9, 9, 9, -1}};
  for (const auto& c : cases) EXPECT_NEAR(Hue(c.r, c.g, c.b), c.hue, 0.01) << c.r << " " << c.g << " " << c.b;
}

// A dialog-grey row of 200 columns with a strip of hues from `fromHue` to `toHue`
// lying from column `first` to `last`, the track from 40 to 160.
Picture StripRow(int32_t first, int32_t last, double fromHue, double toHue) {
  Picture p = Filled(200, 3, 192, 192, 192);
  // The hue runs evenly, with fromHue at column first and toHue at column last, so last must be
  // greater than first. Row 1 alone is painted; rows 0 and 2 stay grey.
  for (int32_t x = first; x <= last; ++x)
    SetHue(&p, x, 1, fromHue + (toHue - fromHue) * (x - first) / double(last - first));
  return p;
}

TEST(Pixels, StripExtentInThousandthsOfTheTrack) {
  const struct {
    int32_t first, last;
    double fromHue, toHue;
    // The values are Found, First, Last, Ordered and TrackWidth. First and Last are the strip's
    // edges in thousandths of the track, cut to whole numbers, with the right edge one past the
    // last column: 46 to 153 gives 6 / 120 = 50 and 114 / 120 = 950, and 30 to 169 gives -83 and
    // 1083.
    StripExtent want;
  } cases[] = {
      {40, 159, 0, 300, {true, 0, 1000, true, 120}},    // exactly under the track
      {46, 153, 0, 300, {true, 50, 950, true, 120}},    // inset by 6 px a side
      {30, 169, 0, 300, {true, -83, 1083, true, 120}},  // overhanging by 10 px a side
      {40, 159, -4, 300, {true, 0, 1000, true, 120}},   // red leaning to magenta's side of 0
      {40, 159, 300, 0, {true, 0, 1000, false, 120}},   // backwards
      {40, 159, 0, 200, {true, 0, 1000, true, 120}},    // in order, if short of magenta
  };
  for (const auto& c : cases) {
    // The track is 160 - 40 = 120 columns wide, its end not included, so a strip ending at column
    // 159 reaches 1000.
    const StripExtent s = FindStrip(StripRow(c.first, c.last, c.fromHue, c.toHue), 1, 40, 160);
    const std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
    ASSERT_TRUE(s.Found) << what;
    EXPECT_EQ(s.First, c.want.First) << what;
    EXPECT_EQ(s.Last, c.want.Last) << what;
    EXPECT_EQ(s.Ordered, c.want.Ordered) << what;
    EXPECT_EQ(s.TrackWidth, 120) << what;
  }
}

TEST(Pixels, StripNotFoundWithoutSaturatedBrightPixelsNearTheTrack) {
  EXPECT_FALSE(FindStrip(Filled(200, 3, 192, 192, 192), 1, 40, 160).Found) << "grey only";
  Picture dim = Filled(200, 3, 0, 0, 0);
  for (int32_t x = 40; x < 160; ++x) Set(&dim, x, 1, 190, 0, 0);  // saturated, not bright enough
  EXPECT_FALSE(FindStrip(dim, 1, 40, 160).Found);
  // The strip's last column, 15, is 25 columns left of the track's start, while the overhang of 10
  // in the test above is still measured.
  EXPECT_FALSE(FindStrip(StripRow(2, 15, 0, 300), 1, 40, 160).Found) << "more than 20 columns before the track";
  EXPECT_FALSE(FindStrip(StripRow(40, 159, 0, 300), 0, 40, 160).Found) << "another row";
  // The strip itself is the one found before; what rules it out is that the track's end lies
  // before its start.
  EXPECT_FALSE(FindStrip(StripRow(40, 159, 0, 300), 1, 160, 40).Found) << "an empty track";
}

}  // namespace
