/*
 * Checks the lit-pixel measure, the comparison of two regions, the binary PPM reader and the
 * region-text parser against images small enough to work out by hand. Black makes an all-zero
 * image, Paint and Disc put known colours in it, and the result goes to the function under test
 * with a region and a threshold or tolerance. The parsers are driven by tables that mix accepted
 * and refused input, where a refusal is as much the expected answer as a value.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/lit_pixels.h"

namespace {

RgbImage Black(int width, int height) {
  RgbImage image;
  image.Width = width;
  image.Height = height;
  image.Rgb.assign(size_t(width) * size_t(height) * 3, 0);
  return image;
}

void Paint(RgbImage* image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  // The offset is whole rows, then columns, times three bytes: in a 400-wide image (3, 97) starts
  // at byte (97 * 400 + 3) * 3 = 116409. The pixel must lie inside the image.
  uint8_t* p = &image->Rgb[(size_t(y) * size_t(image->Width) + size_t(x)) * 3];
  p[0] = r, p[1] = g, p[2] = b;
}

// A filled disc of a faint colour, as the saver's shell shows, with a brighter spot off
// its centre: the centre is the disc's, whatever lights it.
void Disc(RgbImage* image, double cx, double cy, double radius) {
  // A pixel belongs to the disc when its centre, half a pixel in from its corner, is within the
  // radius. That keeps a disc about a whole-number point symmetric, so the mean of its pixels is
  // that point.
  for (int y = 0; y < image->Height; ++y)
    for (int x = 0; x < image->Width; ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius)
        Paint(image, x, y, 11, 1, 10);
}

TEST(LitPixels, DiscsAreFoundAtTheirCentresInEachRegion) {
  RgbImage image = Black(400, 100);
  Disc(&image, 100, 50, 30);
  Disc(&image, 310, 40, 20);
  Paint(&image, 3, 97, 0, 0, 4);  // at the threshold: not lit
  struct Case {
    const char* Region;
    int64_t Count;
    double X, Y;
    // Right and Bottom are one past the last lit pixel: the disc of radius 30 about x 100 lights
    // columns 70 to 129, giving 70 and 130. Positions count from the image's corner, not the
    // region's, so the region starting at x 200 still expects 310. For both discs the centre is
    // weighted by pixel count: x is 674640 / 4092, about 164.87.
    int Left, Top, Right, Bottom;
  } const cases[] = {
      {"200x100+0+0", 2828, 100, 50, 70, 20, 130, 80},
      {"200x100+200+0", 1264, 310, 40, 290, 20, 330, 60},
      {"400x100+0+0", 2828 + 1264, (2828 * 100.0 + 1264 * 310.0) / (2828 + 1264),
       (2828 * 50.0 + 1264 * 40.0) / (2828 + 1264), 70, 20, 330, 80},
      {"1000x1000+350+0", 0, 0, 0, 0, 0, 0, 0},  // past the image: clipped, nothing lit
  };
  for (const Case& c : cases) {
    ImageRegion region;
    ASSERT_TRUE(ParseRegion(c.Region, &region)) << c.Region;
    const LitMeasure lit = MeasureLit(image, region, 4);
    EXPECT_EQ(lit.Count, c.Count) << c.Region;
    // With nothing lit there is no centre or box to compare.
    if (c.Count == 0) continue;
    EXPECT_NEAR(lit.CentreX, c.X, 0.01) << c.Region;
    EXPECT_NEAR(lit.CentreY, c.Y, 0.01) << c.Region;
    EXPECT_EQ((std::vector<int>{lit.Left, lit.Top, lit.Right, lit.Bottom}),
              (std::vector<int>{c.Left, c.Top, c.Right, c.Bottom}))
        << c.Region;
  }
}

TEST(LitPixels, ThresholdCountsAnyChannelAboveIt) {
  RgbImage image = Black(4, 1);
  Paint(&image, 0, 0, 5, 0, 0);
  Paint(&image, 1, 0, 0, 5, 0);
  Paint(&image, 2, 0, 0, 0, 5);
  Paint(&image, 3, 0, 4, 4, 4);
  // One channel above the threshold is enough, and equality is not: at 4 the grey pixel stays
  // dark, at 3 it counts too, and at 5 none is left.
  EXPECT_EQ(MeasureLit(image, {0, 0, 4, 1}, 4).Count, 3);
  EXPECT_EQ(MeasureLit(image, {0, 0, 4, 1}, 3).Count, 4);
  EXPECT_EQ(MeasureLit(image, {0, 0, 4, 1}, 5).Count, 0);
}

TEST(LitPixels, DifferingPixelsOfTwoRegions) {
  RgbImage image = Black(8, 2);
  for (int x = 0; x < 4; ++x) Paint(&image, x, 0, uint8_t(10 * x), 0, 0), Paint(&image, x + 4, 0, uint8_t(10 * x), 0, 0);
  Paint(&image, 5, 1, 0, 3, 0);  // one step past the tolerance of 2
  Paint(&image, 6, 1, 0, 0, 2);  // within it
  EXPECT_EQ(DifferingPixels(image, {0, 0, 4, 2}, {4, 0, 4, 2}, 2), 1);
  EXPECT_EQ(DifferingPixels(image, {0, 0, 4, 2}, {4, 0, 4, 2}, 1), 2);
  // Reds 0, 10, 20, 30 meet 10, 20, 30, 0, so all four columns differ by at least 10.
  EXPECT_EQ(DifferingPixels(image, {0, 0, 4, 1}, {1, 0, 4, 1}, 2), 4) << "shifted by one column";
  EXPECT_EQ(DifferingPixels(image, {0, 0, 4, 2}, {4, 0, 3, 2}, 2), -1) << "sizes differ";
  // Columns 0 and 1 are held against 6 and 7: the top row differs by 20 twice, and the blue of 2
  // below is within the tolerance.
  EXPECT_EQ(DifferingPixels(image, {0, 0, 4, 2}, {6, 0, 4, 2}, 2), 2) << "past the image: clipped to two columns";
}

TEST(LitPixels, PpmFiles) {
  // Two pixels of three bytes, the exact payload of a 2 x 1 picture; five of them make the
  // truncated case.
  const std::string pixels = std::string("\x01\x02\x03\x04\x05\x06", 6);
  struct Case {
    const char* What;
    std::string Bytes;
    bool Read;
  } const cases[] = {
      {"plain", "P6\n2 1\n255\n" + pixels, true},
      {"comments and spaces", "P6 # made by convert\n 2\t1\n# depth\n255 " + pixels, true},
      {"ASCII PPM", "P3\n2 1\n255\n1 2 3 4 5 6\n", false},
      {"16-bit", "P6\n2 1\n65535\n" + pixels + pixels, false},
      {"truncated", "P6\n2 1\n255\n" + pixels.substr(0, 5), false},
      {"no size", "P6\n\n", false},
      {"zero width", "P6\n0 1\n255\n", false},
      {"huge size", "P6\n99999999999 1\n255\n" + pixels, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    RgbImage image;
    std::string error;
    EXPECT_EQ(ReadPpm(c.Bytes, &image, &error), c.Read) << c.What << ": " << error;
    if (!c.Read) {
      EXPECT_FALSE(error.empty()) << c.What;
      continue;
    }
    EXPECT_EQ(image.Width, 2) << c.What;
    EXPECT_EQ(image.Height, 1) << c.What;
    EXPECT_EQ(std::string(image.Rgb.begin(), image.Rgb.end()), pixels) << c.What;
  }
}

TEST(LitPixels, Regions) {
  // The text puts size before offset, the struct offset before size: 1280x720+1280+0 is X 1280, Y
  // 0, Width 1280, Height 720.
  struct Case { const char* Text; bool Ok; ImageRegion Region; } const cases[] = {
      {"1280x720+1280+0", true, {1280, 0, 1280, 720}}, {"1x1+0+0", true, {0, 0, 1, 1}},
      {"0x720+0+0", false, {}}, {"1280x720", false, {}}, {"1280x720+0+0x", false, {}},
      {"1280x720+-1+0", false, {}}, {"", false, {}},
  };
  for (const Case& c : cases) {
    // Starting from -7 shows up a field that a successful parse failed to set.
    ImageRegion region = {-7, -7, -7, -7};
    EXPECT_EQ(ParseRegion(c.Text, &region), c.Ok) << c.Text;
    if (!c.Ok) continue;
    EXPECT_EQ((std::vector<int>{region.X, region.Y, region.Width, region.Height}),
              (std::vector<int>{c.Region.X, c.Region.Y, c.Region.Width, c.Region.Height}))
        << c.Text;
  }
}

}  // namespace
