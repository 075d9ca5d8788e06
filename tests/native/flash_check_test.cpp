// The flash check on made-up sequences of 128 x 96 frames (the window there is 43 x 32):
// what must fail the thresholds, what must pass, and the boundaries between.
#include "common/flash_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int Width = 128, Height = 96;

struct Colour {
  uint8_t R, G, B;
};
const Colour Black = {0, 0, 0}, White = {255, 255, 255};

enum class Wave {
  Square,  // On frames of A, then Off frames of B, over and over
  Sine,    // from A to B and back, smoothly, over On + Off frames
  Hop,     // a bar of A two columns wide, in one of On slots across, the rest B: every
           // frame Off slots further on, as lightning moves
  TwoStep, // Off frames of B, then On of A, but the right half of the rectangle turns A 4
           // frames after the left: one rise in two steps, then one fall
};

struct Sequence {
  const char* Name;
  int X, Y, W, H;     // the changing rectangle; the rest of the frame stays black
  Colour A, B;        // its two states
  Wave Shape;
  int On, Off;        // frames: see Wave
  bool Passes;
  double General;     // MostFlashes of each kind
  double Red;
  double AtAPixel;    // the larger MostAtAPixel of the two kinds
  double Area;        // the larger LargestArea of the two kinds
};

const Sequence Sequences[] = {
    // Must fail.
    {"TenHertzFullScreen", 0, 0, Width, Height, White, Black, Wave::Square, 3, 3, false, 10, 0, 10, 1},
    // Luminance 0.065 against black: under the general threshold, over the red one.
    {"TenHertzSaturatedRed", 0, 0, Width, Height, {150, 0, 0}, Black, Wave::Square, 3, 3, false, 0, 10, 10, 1},
    {"FourFlashesASecond", 0, 0, Width, Height, White, Black, Wave::Square, 8, 7, false, 4, 0, 4, 1},
    // 43 x 9 is 28 % of a window: over the quarter.
    {"JustOverAQuarterOfAWindow", 40, 30, 43, 9, White, Black, Wave::Square, 3, 3, false, 10, 0, 10, 0.28125},
    {"JustOverAQuarterInTheLastCorner", Width - 43, Height - 9, 43, 9, White, Black, Wave::Square, 3, 3, false, 10,
     0, 10, 0.28125},
    // Must pass.
    {"ThreeFlashesASecond", 0, 0, Width, Height, White, Black, Wave::Square, 10, 10, true, 3, 0, 3, 1},
    {"SlowChangeOnceASecond", 0, 0, Width, Height, White, Black, Wave::Sine, 30, 30, true, 1, 0, 1, 1},
    // 43 x 8 is exactly a quarter of a window: not more than a quarter.
    {"AQuarterOfAWindow", 40, 30, 43, 8, White, Black, Wave::Square, 3, 3, true, 0, 0, 10, 0.25},
    {"SmallArea", 10, 10, 16, 16, White, Black, Wave::Square, 3, 3, true, 0, 0, 10, 256.0 / (43 * 32)},
    // Both ends at 0.8 or above: no general flash, however fast.
    {"BrightOnly", 0, 0, Width, Height, {240, 240, 240}, White, Wave::Square, 3, 3, true, 0, 0, 0, 0},
    // Luminance 0.216 against 0.305: under a tenth.
    {"SmallChange", 0, 0, Width, Height, {128, 128, 128}, {150, 150, 150}, Wave::Square, 3, 3, true, 0, 0, 0, 0},
    // Each pixel flashes 6 times a second, but what moves at once is 3 bars of 2 x 32 (14 %).
    {"FastButThinMovement", 0, 0, 20, 32, White, Black, Wave::Hop, 10, 7, true, 0, 0, 6, 192.0 / (43 * 32)},
    // Three rises and three falls a second, each rise in two steps 4 frames apart (what
    // a spreading change does): the second step continues the rise, it is no flash.
    {"RiseInTwoStepsThreeTimesASecond", 0, 0, Width, Height, White, Black, Wave::TwoStep, 10, 10, true, 3, 0, 3, 1},
    // (R - G - B) * 320 of 14.5 against black: under the red threshold.
    {"DarkRedUnderTheRedChange", 0, 0, Width, Height, {60, 0, 0}, Black, Wave::Square, 3, 3, true, 0, 0, 0, 0},
};

std::vector<uint8_t> FrameOf(const Sequence& s, int frame) {
  Colour c;
  const int period = s.On + s.Off;
  if (s.Shape != Wave::Sine) {
    c = frame % period < s.On ? s.A : s.B;
  } else {
    const double t = 0.5 - 0.5 * std::cos(2 * M_PI * frame / period);  // 0 at A, 1 at B
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
    c = {mix(s.A.R, s.B.R), mix(s.A.G, s.B.G), mix(s.A.B, s.B.B)};
  }
  std::vector<uint8_t> rgba(size_t(Width) * Height * 4, 0);
  for (int y = s.Y; y < s.Y + s.H; ++y) {
    for (int x = s.X; x < s.X + s.W; ++x) {
      if (s.Shape == Wave::Hop) c = (x - s.X) / 2 == frame * s.Off % s.On ? s.A : s.B;
      if (s.Shape == Wave::TwoStep) c = frame % period >= s.Off + (x - s.X < s.W / 2 ? 0 : 4) ? s.A : s.B;
      uint8_t* p = &rgba[(size_t(y) * Width + x) * 4];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
      p[3] = 255;
    }
  }
  return rgba;
}

class FlashSequence : public testing::TestWithParam<Sequence> {};

TEST_P(FlashSequence, MeetsOrFailsTheThresholds) {
  const Sequence& s = GetParam();
  BeginFlashCheck(Width, Height);
  for (int frame = 0; frame < 120; ++frame) AddFlashFrame(FrameOf(s, frame).data());
  const FlashReport r = FlashCheckReport();
  EndFlashCheck();
  EXPECT_EQ(r.Frames, 120);
  EXPECT_EQ(FlashCheckPasses(r), s.Passes) << FlashReportText(r);
  EXPECT_DOUBLE_EQ(r.General.MostFlashes, s.General) << FlashReportText(r);
  EXPECT_DOUBLE_EQ(r.Red.MostFlashes, s.Red) << FlashReportText(r);
  EXPECT_DOUBLE_EQ(std::max(r.General.MostAtAPixel, r.Red.MostAtAPixel), s.AtAPixel) << FlashReportText(r);
  EXPECT_DOUBLE_EQ(std::max(r.General.LargestArea, r.Red.LargestArea), s.Area) << FlashReportText(r);
  EXPECT_NE(FlashReportText(r).find(s.Passes ? ": passes\n" : ": fails\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FlashSequence, testing::ValuesIn(Sequences),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.Name; });

// The window is WCAG's 341 x 256 at 1024 x 768, scaled to other sizes.
TEST(FlashCheck, WindowScalesWithTheFrame) {
  const struct {
    int Width, Height, WindowWidth, WindowHeight;
  } sizes[] = {{1024, 768, 341, 256}, {1920, 1080, 639, 360}, {128, 96, 43, 32}, {1, 1, 1, 1}};
  for (const auto& size : sizes) {
    BeginFlashCheck(size.Width, size.Height);
    const FlashReport r = FlashCheckReport();
    EXPECT_EQ(r.WindowWidth, size.WindowWidth) << size.Width;
    EXPECT_EQ(r.WindowHeight, size.WindowHeight) << size.Height;
  }
  EndFlashCheck();
}

// A 10 Hz flash that starts after a second of rest fails at the second that holds it, and
// the second named is the one ending there.
TEST(FlashCheck, NamesTheWorstSecond) {
  BeginFlashCheck(Width, Height);
  const Sequence flash = Sequences[0];
  std::vector<uint8_t> black(size_t(Width) * Height * 4, 0);
  for (int frame = 0; frame < 60; ++frame) AddFlashFrame(black.data());
  for (int frame = 0; frame < 60; ++frame) AddFlashFrame(FrameOf(flash, frame).data());
  for (int frame = 0; frame < 60; ++frame) AddFlashFrame(black.data());
  const FlashReport r = FlashCheckReport();
  EndFlashCheck();
  EXPECT_FALSE(FlashCheckPasses(r));
  EXPECT_DOUBLE_EQ(r.General.MostFlashes, 10);
  // White at frames 61-63, 67-69, ... 115-117: 20 transitions from frame 61 to 118.
  EXPECT_EQ(r.General.MostFlashesEnd, 118);
}

}  // namespace
