// The viewport inside drawables up to and past the driver's maximum.
#include <gtest/gtest.h>

#include "host/viewport_bound.h"

namespace {

TEST(ViewportBound, TableOfDrawables) {
  const struct {
    int32_t Width, Height, MaxWidth, MaxHeight;
    SceneViewport Want;
  } cases[] = {
      {1920, 1080, 16384, 16384, {0, 0, 1920, 1080}},          // fits: the whole drawable, as always
      {16384, 16384, 16384, 16384, {0, 0, 16384, 16384}},      // exactly the maximum
      {16385, 100, 16384, 16384, {0, 0, 16384, 100}},          // one pixel over: it goes to the right
      {16386, 100, 16384, 16384, {1, 0, 16384, 100}},
      {32767, 32767, 16384, 16384, {8191, 8191, 16384, 16384}},  // the largest X window
      {1000, 32767, 16384, 16384, {0, 8191, 1000, 16384}},     // only the height is bounded
      {32767, 600, 8192, 16384, {12287, 0, 8192, 600}},        // different maxima per side
      {0, 0, 16384, 16384, {0, 0, 0, 0}},                      // an empty drawable
      {-5, 200, 16384, 16384, {0, 0, 0, 200}},                 // a negative size counts as 0
      {40000, 40000, 0, 0, {0, 0, 40000, 40000}},              // no maximum reported
      {40000, 300, -1, 16384, {0, 0, 40000, 300}},
  };
  for (const auto& c : cases) {
    const SceneViewport got = BoundViewport(c.Width, c.Height, c.MaxWidth, c.MaxHeight);
    EXPECT_TRUE(got.X == c.Want.X && got.Y == c.Want.Y && got.Width == c.Want.Width && got.Height == c.Want.Height)
        << c.Width << " x " << c.Height << " under " << c.MaxWidth << " x " << c.MaxHeight << ": expected "
        << c.Want.X << "," << c.Want.Y << " " << c.Want.Width << "x" << c.Want.Height << ", got " << got.X << ","
        << got.Y << " " << got.Width << "x" << got.Height;
  }
}

}  // namespace
