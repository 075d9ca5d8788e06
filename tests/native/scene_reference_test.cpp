// The exact scene state against a reference model written here from the formulas
// alone: its own generator, hue wheel, bolts, forks and colour cycle, sharing no code
// with scene/. Every float of the real state must match the model bit for bit over
// hundreds of frames, so a constant or a rounding step taken in the wrong precision
// shows up even where both builds of the program agree with each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {

namespace model {

// Single-precision constants, widened to double where the formulas use them.
const double PointStep = double(0.025f);
// The division is done in float and only the result widened; 1.0 / 15.0 in double would differ in
// the low bits and break the bit-for-bit match.
const double ForkStep = double(1.0f / 15.0f);
const double ForkBend = double(1.0f / 225.0f);
const double TwoPi = 6.283185307179586;

struct Point { float x, y, z; };

// Arrays start at zero and the seed at 1, matching the cleared SceneState and SeedRandom(1). Some
// entries keep that zero, such as jitter points 0 and 14, which Drift does not touch.
struct State {
  uint32_t seed = 1;
  Point points[50][40];
  float angles[50][3];
  float intensity[50];
  float attached[30], anchor[30], bendY[30], bendZ[30];
  float jitter[30][15][2];
  Point vertices[30][15];
  float factors[3], base[3], cycled[3];
};

// The seed wraps modulo 2^32 and bits 16 to 30 form the draw, so results run from 0 to 32767 /
// 32768. From seed 1 the next seed is 2745024, whose upper bits give 41, a draw of about 0.00125.
double Draw(State& s) {
  s.seed = s.seed * 214013u + 2531011u;
  return double((s.seed >> 16) & 0x7FFFu) / 32768.0;
}

// Factors lie from 0.25 up to but not including 0.75, so the colour cycle's divisor cannot be
// zero.
void PeriodFactors(State& s) {
  for (float& f : s.factors) f = float(0.25 + 0.5 * Draw(s));
  for (int i = 0; i < 3; ++i) Draw(s);
}

// The tests run in order and a later one overwrites an earlier. For 131 the fourth sets blue to
// about 1.15, then the fifth sets blue to 1 and green to about 1.089. From 255 up nothing is
// written and the base stays as it was.
void HueWheel(State& s, int32_t a) {
  const double slow = double(0.02222f), fast = double(0.025f);
  float& r = s.base[0];
  float& g = s.base[1];
  float& b = s.base[2];
  if (a < 45) r = 1, g = float(slow * a);
  if (45 <= a && a < 85) g = 1, r = float(1 - fast * (a - 45));
  if (a < 85) b = 0;
  if (85 <= a && a < 135) r = 0, g = 1, b = float(fast * (a - 85));
  if (130 <= a && a < 175) r = 0, b = 1, g = float(1 - slow * (a - 135));
  if (175 <= a && a < 215) g = 0, b = 1, r = float(fast * (a - 175));
  if (215 <= a && a < 255) r = 1, g = 0, b = float(1 - fast * (a - 215));
}

void Spawn(State& s) {
  for (int b = 0; b < 50; ++b)
    for (int f = 0; f < 30; ++f) {
      // Draw stands left of && so that both draws are taken for every bolt and fork pair, whatever
      // the fork's state; swapping the operands would shift the whole stream. 100 marks a free
      // fork, and draws of 0 to 6 out of 32768 pass the threshold.
      if (Draw(s) < 0.0002 && s.attached[f] != 100.0f) s.attached[f] = 100.0f;
      if (Draw(s) < 0.0002 && s.attached[f] == 100.0f) {
        s.attached[f] = float(b);
        // The anchor stays below 40, a valid point index even for the last fork, which Drift
        // leaves alone. Drift pulls the others back to 30 or less before Build reads them.
        s.anchor[f] = float(30.0 + 10.0 * Draw(s));
      }
    }
}

double Clamp(double v, double low, double high) { return v > high ? high : v < low ? low : v; }

void Drift(State& s) {
  // The last fork is skipped and takes no draws, so its bends keep their initial values.
  for (int f = 0; f < 29; ++f) {
    // The truncated step is -1 only for a draw of exactly 0 and otherwise 0, so the anchor hardly
    // ever moves, yet the draw must still be taken.
    s.anchor[f] = float(Clamp(s.anchor[f] + std::trunc(2 * Draw(s) - 1), 20, 30));
    s.bendY[f] = float(Clamp(s.bendY[f] + (0.05 * Draw(s) - 0.025), -1.6, 1.6));
    s.bendZ[f] = float(Clamp(s.bendZ[f] + (0.05 * Draw(s) - 0.025), -1.6, 1.6));
    for (int p = 1; p <= 13; ++p) {
      const double bound = p == 13 ? 1.8 : 0.1;
      for (float& d : s.jitter[f][p]) {
        const double moved = d + (0.05 * Draw(s) - 0.025);
        // Unlike Clamp, a step past either side lands on the positive bound: -0.11 becomes 0.1,
        // not -0.1.
        d = float(std::fabs(moved) > bound ? bound : moved);
      }
    }
  }
}

void Build(State& s) {
  for (int f = 0; f < 30; ++f) {
    // A free fork keeps its old vertices, and these are still compared with the scene's.
    if (s.attached[f] == 100.0f) continue;
    const Point start = s.points[int(s.attached[f])][int(s.anchor[f])];
    // This equals 4 - start.x, so the fork heads for x = 4 but its last point stops at 14/15 of
    // the way: from x = 3 it ends near 3.933.
    const double length = 5.0 - (1.0 + start.x);
    for (int p = 0; p < 15; ++p) {
      Point& v = s.vertices[f][p];
      v.x = float(p * length * ForkStep + start.x);
      v.y = float(double(p) * p * s.bendY[f] * ForkBend + s.jitter[f][p][0] + start.y);
      // Here the start is added before the jitter, while y adds the jitter first. The order
      // affects rounding, so neither sum may be regrouped.
      v.z = float(double(p) * p * s.bendZ[f] * ForkBend + start.z + s.jitter[f][p][1]);
    }
  }
}

void Init(State& s) {
  for (auto& bolt : s.points)
    for (int j = 0; j < 40; ++j) {
      bolt[j].x = float(4.0 * j * PointStep);
      bolt[j].y = float(0.05 * Draw(s));
      bolt[j].z = float(0.05 * Draw(s));
    }
  for (auto& a : s.angles)
    for (float& angle : a) angle = float(360 * Draw(s));
  for (float& i : s.intensity) {
    // Two draws are dropped before each intensity; without them all later values would come from
    // the wrong place in the stream.
    Draw(s);
    Draw(s);
    i = float(Draw(s));
  }
  for (int f = 0; f < 30; ++f) {
    s.attached[f] = 100.0f;
    s.bendY[f] = float(0.5 * Draw(s));
    s.bendZ[f] = float(0.5 * Draw(s));
  }
  Spawn(s);
  Drift(s);
  Build(s);
}

// A step of at most 0.05 either way; leaving the 0.1 band takes a second draw and restarts between
// 0 and 0.05. The number of draws thus depends on the values themselves, so one wrong bit can
// shift everything after it.
float Wander(State& s, float v) {
  const double moved = v + (0.1 * Draw(s) - 0.05);
  return float(std::fabs(moved) > 0.1 ? 0.05 * Draw(s) : moved);
}

void Advance(State& s, float changeRate, int32_t frameCounter) {
  for (auto& bolt : s.points)
    for (int j = 0; j < 40; ++j) {
      // x is placed afresh around 0.1 * j each frame, whereas y and z wander on from their last
      // values.
      bolt[j].x = float((0.1 * Draw(s) - 0.05) + 4.0 * j * PointStep);
      bolt[j].y = Wander(s, bolt[j].y);
      bolt[j].z = Wander(s, bolt[j].z);
    }
  for (auto& a : s.angles)
    for (float& angle : a) angle = float(angle + (0.1 * Draw(s) - 0.2));
  for (float& i : s.intensity) i = float(Clamp(i + (0.05 * Draw(s) - 0.025), 0.2, 1.0));
  Spawn(s);
  Drift(s);
  Build(s);
  // At ChangeRate 5 and counter 598 the phase is about 18787, which the factors turn into roughly
  // 2.5 to 7.5 radians. At counter 0 the sine is 0 and the cycled colour equals the base.
  const double phase = changeRate * double(frameCounter) * TwoPi;
  for (int c = 0; c < 3; ++c) s.cycled[c] = float(std::sin(phase / (s.factors[c] * 10000.0)) + s.base[c]);
}

}  // namespace model

// Comparing bytes tells 0.0 from -0.0, which == would not.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first field where the real state leaves the model, or "".
std::string FirstDifference(const model::State& m) {
  char text[200];
  auto differs = [&](const char* what, int i, int j, float expected, float actual) {
    if (SameBits(expected, actual)) return false;
    // The %a form shows the exact bits, where a decimal could hide a last-place difference.
    std::snprintf(text, sizeof text, "%s [%d][%d]: model %a (%.9g), scene %a (%.9g)", what, i, j, expected, expected,
                  actual, actual);
    return true;
  };
  for (int b = 0; b < BoltCount; ++b) {
    const Bolt& bolt = SceneState.Bolts[b];
    for (int j = 0; j < BoltPointCount; ++j) {
      const model::Point& p = m.points[b][j];
      if (differs("bolt point x", b, j, p.x, bolt.Points[j][0]) || differs("bolt point y", b, j, p.y, bolt.Points[j][1]) ||
          differs("bolt point z", b, j, p.z, bolt.Points[j][2]))
        return text;
    }
    for (int a = 0; a < 3; ++a)
      if (differs("bolt angle", b, a, m.angles[b][a], bolt.Angles[a])) return text;
    if (differs("bolt intensity", b, 0, m.intensity[b], bolt.Intensity)) return text;
  }
  for (int f = 0; f < ForkCount; ++f) {
    const Fork& fork = SceneState.Forks[f];
    if (differs("fork attached bolt", f, 0, m.attached[f], fork.AttachedBolt) ||
        differs("fork anchor", f, 0, m.anchor[f], fork.Anchor) || differs("fork bend y", f, 0, m.bendY[f], fork.BendY) ||
        differs("fork bend z", f, 0, m.bendZ[f], fork.BendZ))
      return text;
    for (int p = 0; p < ForkPointCount; ++p) {
      const model::Point& v = m.vertices[f][p];
      if (differs("fork jitter dy", f, p, m.jitter[f][p][0], fork.Jitter[p][0]) ||
          differs("fork jitter dz", f, p, m.jitter[f][p][1], fork.Jitter[p][1]) ||
          differs("fork vertex x", f, p, v.x, fork.Vertices[p][0]) ||
          differs("fork vertex y", f, p, v.y, fork.Vertices[p][1]) ||
          differs("fork vertex z", f, p, v.z, fork.Vertices[p][2]))
        return text;
    }
  }
  for (int c = 0; c < 3; ++c)
    if (differs("period factor", c, 0, m.factors[c], SceneState.PeriodFactors[c]) ||
        differs("base colour", c, 0, m.base[c], SceneState.BaseColour[c]) ||
        differs("cycled colour", c, 0, m.cycled[c], SceneState.CycledColour[c]))
      return text;
  // Checked last, this catches a surplus or missing draw that has not yet changed any field.
  if (m.seed != RandomState()) return "generator state: the draws differ in number or order";
  return "";
}

TEST(SceneReference, StateMatchesTheModelBitForBit) {
  struct Case {
    uint32_t Seed;
    int32_t MainColour;
    float ChangeRate;
  } const cases[] = {
      {12345, 215, 5.0f},
      {4000000000u, 131, 7.5f},  // rules 4 and 5 overlap: green above 1
      {977, 60, 0.35f},
  };
  constexpr int Frames = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.Seed));
    // A saver process: factors from the fixed start, the settings' colour, the window's
    // reseed, the initial state, then frames whose counter steps by 2.
    std::memset(&SceneState, 0, sizeof SceneState);
    static model::State m;
    // The static object outlives each case, so it is reset here.
    m = model::State{};
    SeedRandom(1);
    InitPeriodFactors();
    model::PeriodFactors(m);
    Settings.ChangeRate = c.ChangeRate;
    SetBaseColour(c.MainColour);
    model::HueWheel(m, c.MainColour);
    SeedRandom(c.Seed);
    m.seed = c.Seed;
    InitSceneState();
    model::Init(m);
    ASSERT_EQ(FirstDifference(m), "") << "after InitSceneState";
    int occupied = 0;
    for (int frame = 0; frame < Frames; ++frame) {
      // The counter must be set before AdvanceScene, whose colour cycle depends on it.
      FrameCounter = 2 * frame;
      AdvanceScene();
      model::Advance(m, c.ChangeRate, 2 * frame);
      ASSERT_EQ(FirstDifference(m), "") << "after frame " << frame;
      // Counts occupied forks summed over frames, out of a possible 30 * 300 = 9000.
      for (const Fork& fork : SceneState.Forks) occupied += fork.AttachedBolt != ForkFree;
    }
    EXPECT_GT(occupied, Frames) << "forks must be built often enough to pin their arithmetic";
  }
}

}  // namespace
