// The colour model: period factors from the fixed start, the hue wheel with its
// overlapping and missing rules, and the cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {

void ExpectColour(const float* c, double r, double g, double b, const char* what, double tolerance = 1e-5) {
  EXPECT_NEAR(c[0], r, tolerance) << what << " red";
  EXPECT_NEAR(c[1], g, tolerance) << what << " green";
  EXPECT_NEAR(c[2], b, tolerance) << what << " blue";
}

TEST(Colour, PeriodFactorsFromTheFixedStart) {
  SeedRandom(1);
  InitPeriodFactors();
  EXPECT_EQ(SceneState.PeriodFactors[0], 0.2506256103515625f);
  EXPECT_EQ(SceneState.PeriodFactors[1], 0.5317840576171875f);
  EXPECT_EQ(SceneState.PeriodFactors[2], 0.346649169921875f);
  EXPECT_EQ(RandomDraw(), 11478) << "six draws in all: three more discarded";
}

TEST(Colour, HueWheel) {
  struct Case { int a; double r, g, b; } cases[] = {
      {0, 1, 0, 0},          {44, 1, 0.97768, 0},   {45, 1, 1, 0},
      {84, 0.025, 1, 0},     {85, 0, 1, 0},         {125, 0, 1, 1},
      {129, 0, 1, 1.1},      {130, 0, 1.11111, 1},  {134, 0, 1.02222, 1},
      {135, 0, 1, 1},        {174, 0, 0.13342, 1},  {175, 0, 0, 1},
      {214, 0.975, 0, 1},    {215, 1, 0, 1},        {254, 1, 0, 0.025},
      {-1, 1, -0.02222, 0},  {-1000, 1, -22.22, 0},
  };
  for (const Case& c : cases) {
    SceneState.BaseColour[0] = SceneState.BaseColour[1] = SceneState.BaseColour[2] = 7.0f;
    SetBaseColour(c.a);
    ExpectColour(SceneState.BaseColour, c.r, c.g, c.b, std::to_string(c.a).c_str(), 1e-4);
  }
  // The constants are single values widened to double, not 1/45 or decimal 0.025.
  SetBaseColour(129);
  EXPECT_EQ(SceneState.BaseColour[2], float(44 * double(0.025f)));
  SetBaseColour(130);
  EXPECT_EQ(SceneState.BaseColour[1], float(1.0 - double(0.02222f) * -5));
}

TEST(Colour, NoRuleFromTwoFiftyFive) {
  std::memset(SceneState.BaseColour, 0, sizeof SceneState.BaseColour);
  SetBaseColour(255);  // as the first call of a process: stays zero
  ExpectColour(SceneState.BaseColour, 0, 0, 0, "first call 255");
  SetBaseColour(215);
  SetBaseColour(300);
  ExpectColour(SceneState.BaseColour, 1, 0, 1, "300 after 215");
  SetBaseColour(INT32_MAX);
  ExpectColour(SceneState.BaseColour, 1, 0, 1, "INT32_MAX after 215");
}

TEST(Colour, CycleAddsOneSinePerChannel) {
  SeedRandom(1);
  InitPeriodFactors();
  SetBaseColour(129);  // blue 1.1: the cycle is not clamped
  Settings.ChangeRate = 5.0f;
  FrameCounter = 0;
  CycleColour();
  EXPECT_EQ(std::memcmp(SceneState.CycledColour, SceneState.BaseColour, sizeof SceneState.BaseColour), 0);

  FrameCounter = 2;
  CycleColour();
  EXPECT_NEAR(SceneState.CycledColour[0], 0.02506737898810261, 1e-7);
  // A quarter of blue's period (693.298 steps at rate 5) puts its sine at its peak.
  FrameCounter = 173;
  CycleColour();
  EXPECT_NEAR(SceneState.CycledColour[2], 2.1, 1e-4);
  FrameCounter = 520;
  CycleColour();
  EXPECT_NEAR(SceneState.CycledColour[2], 0.1, 1e-4);

  Settings.ChangeRate = 0.0f;
  CycleColour();
  EXPECT_EQ(std::memcmp(SceneState.CycledColour, SceneState.BaseColour, sizeof SceneState.BaseColour), 0);
  Settings.ChangeRate = 5.0f;
}

// Before the process-start draws the factors are 0: such a channel has no period and
// stays at its base, at frame 0 and later alike, while the others still cycle.
TEST(Colour, AZeroFactorLeavesItsChannelAtTheBase) {
  SetBaseColour(129);
  Settings.ChangeRate = 5.0f;
  SceneState.PeriodFactors[0] = 0.0f;
  SceneState.PeriodFactors[1] = 0.0f;
  SceneState.PeriodFactors[2] = 0.346649169921875f;
  for (int32_t frame : {0, 2, 173}) {
    FrameCounter = frame;
    CycleColour();
    EXPECT_EQ(SceneState.CycledColour[0], SceneState.BaseColour[0]) << "frame " << frame;
    EXPECT_EQ(SceneState.CycledColour[1], SceneState.BaseColour[1]) << "frame " << frame;
  }
  EXPECT_NEAR(SceneState.CycledColour[2], 2.1, 1e-4) << "blue keeps its own period";
}

}  // namespace
