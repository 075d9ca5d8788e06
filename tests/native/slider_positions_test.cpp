// The dialog's slider conversions: the position each setting opens at (before the
// slider clamps it), the value OK writes back after the clamp, and exact inverses for
// every position of every range.
#include <gtest/gtest.h>

#include <cstdint>

#include "settings/slider_positions.h"

namespace {

// What the trackbar does with a position it is given.
int32_t Clamp(int32_t position, SliderRange range) {
  return position < range.min ? range.min : position > range.max ? range.max : position;
}

struct IntCase {
  int32_t setting;
  int32_t position;  // handed to the slider
  int32_t written;   // by OK, from the clamped position
};

struct RealCase {
  float setting;
  int32_t position;
  float written;
};

TEST(SliderPositions, MainColourOpensAtItselfAndClampsToTheRange) {
  const IntCase cases[] = {
      {215, 215, 215}, {0, 0, 0}, {255, 255, 255}, {-5, -5, 0}, {300, 300, 255}, {INT32_MIN, INT32_MIN, 0},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(MainColourPosition(c.setting), c.position);
    EXPECT_EQ(MainColourFromPosition(Clamp(c.position, MainColourRange)), c.written);
  }
}

TEST(SliderPositions, CoverageOpensAtTheMultipleOfFourBelow) {
  const RealCase cases[] = {
      {24, 5, 24},  {20, 4, 20},  {4, 0, 4},   {44, 10, 44}, {23, 4, 20},       {23.99f, 4, 20},
      {3, 0, 4},    // (3 - 4) / 4 = -0.25 truncates to 0, not -1
      {0, -1, 4},   {50, 11, 44}, {48, 11, 44}, {4294967296.0f, 1073741823, 44},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(CoveragePosition(c.setting), c.position);
    EXPECT_EQ(CoverageFromPosition(Clamp(c.position, CoverageRange)), c.written);
  }
}

TEST(SliderPositions, ChangeRateOpensAtItsWholePartWrappedToThirtyTwoBits) {
  const RealCase cases[] = {
      {5, 5, 5},
      {0, 0, 0},
      {7.9f, 7, 7},
      {11, 11, 10},
      {2147483648.0f, INT32_MIN, 0},           // 2^31: the low 32 bits are negative
      {3000000000.0f, -1294967296, 0},
      {4294967296.0f, 0, 0},                   // the largest a stored number reads as
      {10000000000.0f, 1410065408, 10},        // 10^10 - 2 * 2^32
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(ChangeRatePosition(c.setting), c.position);
    EXPECT_EQ(ChangeRateFromPosition(Clamp(c.position, ChangeRateRange)), c.written);
  }
}

TEST(SliderPositions, SpawnPointsOpensAtTheMultipleOfThreeAbove) {
  const IntCase cases[] = {
      {15, 8, 15},  {33, 2, 33},  {3, 12, 3},
      {16, 7, 18},  // 13 - 5.33 = 7.67
      {2, 12, 3},   {0, 13, 3},   {-1, 13, 3},  {34, 1, 33}, {40, 0, 33},
      {INT32_MIN, 715827895, 3},  {INT32_MAX, -715827869, 33},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(SpawnPointsPosition(c.setting), c.position);
    EXPECT_EQ(SpawnPointsFromPosition(Clamp(c.position, SpawnPointsRange)), c.written);
  }
}

TEST(SliderPositions, NonFiniteRealsOpenAtZero) {
  for (float v : {__builtin_nanf(""), __builtin_inff(), -__builtin_inff()}) {
    EXPECT_EQ(CoveragePosition(v), 0);
    EXPECT_EQ(ChangeRatePosition(v), 0);
  }
}

// Opening and pressing OK without moving anything writes back what was loaded, for
// every value a slider can give.
TEST(SliderPositions, EveryPositionRoundTripsThroughItsSetting) {
  for (int32_t p = MainColourRange.min; p <= MainColourRange.max; ++p)
    EXPECT_EQ(MainColourPosition(MainColourFromPosition(p)), p);
  for (int32_t p = CoverageRange.min; p <= CoverageRange.max; ++p) {
    EXPECT_EQ(CoverageFromPosition(p), 4.0f * (p + 1));
    EXPECT_EQ(CoveragePosition(CoverageFromPosition(p)), p);
  }
  for (int32_t p = ChangeRateRange.min; p <= ChangeRateRange.max; ++p) {
    EXPECT_EQ(ChangeRateFromPosition(p), float(p));
    EXPECT_EQ(ChangeRatePosition(ChangeRateFromPosition(p)), p);
  }
  for (int32_t p = SpawnPointsRange.min; p <= SpawnPointsRange.max; ++p) {
    EXPECT_EQ(SpawnPointsFromPosition(p), 39 - 3 * p) << p;
    EXPECT_EQ(SpawnPointsPosition(SpawnPointsFromPosition(p)), p);
  }
}

// The strip's 256 x 16 pixels at the display scales a user can pick, and the edges.
TEST(SliderPositions, StripLengthFollowsTheDisplayScale) {
  struct Case { int32_t pixels, dpi, scaled; } cases[] = {
      {256, 96, 256}, {16, 96, 16},    // 100 %: the bitmap as it is
      {256, 120, 320}, {16, 120, 20},  // 125 %
      {256, 144, 384}, {16, 144, 24},  // 150 %
      {256, 168, 448}, {16, 168, 28},  // 175 %
      {256, 192, 512}, {16, 192, 32},  // 200 %
      {16, 100, 17}, {16, 99, 17},     // 16.67 and 16.5 round up,
      {16, 98, 16},                    // 16.33 down
      {256, 0, 256}, {256, -96, 256},  // no scale known
  };
  for (const Case& c : cases) EXPECT_EQ(StripLengthAtDpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

}  // namespace
