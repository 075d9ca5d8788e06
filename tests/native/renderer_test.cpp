// The renderer drawn for real into an offscreen Mesa context: what is drawn for which
// settings, where the shell patches land and in what colour, how they blend, and the
// GL state and objects that set-up leaves.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/offscreen.h"
#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/scene_data.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {

constexpr int W = 200, H = 150;

struct SceneSettings {
  int32_t MainColour;
  float Coverage;
  float ChangeRate;
  int32_t SpawnPoints;
};
// Patches in plain green, no cycling: base (0, 1, 0).
constexpr SceneSettings Green = {85, 24.0f, 0.0f, 15};

// W x H RGB, bottom row first. The buffer's alpha is left out: it is never shown, and
// additive blending piles alpha up even where a colour adds nothing.
using Picture = std::vector<uint8_t>;

struct Pixel {
  int R, G, B;
};

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(CreateOffscreen(W, H, &error)) << error;
  }
  void TearDown() override { DestroyOffscreen(); }

  // A saver window's life up to its first picture: process start, settings, a fixed
  // seed, set-up, then `adjust` may place bolts, then one DrawSceneFrame. Every call
  // replays the same draws, so pictures differ only by what the settings change.
  Picture Render(SceneSettings s, const std::function<void()>& adjust = {}, int32_t frame = 0) {
    std::memset(&SceneState, 0, sizeof SceneState);
    SeedRandom(1);
    InitPeriodFactors();
    Settings = {s.MainColour, s.Coverage, s.ChangeRate, s.SpawnPoints};
    SetBaseColour(s.MainColour);
    FrameCounter = frame;
    SeedRandom(4242);
    SetProjection(W, H);
    InitGlState();
    InitScene();
    if (adjust) adjust();
    DrawSceneFrame();
    const uint8_t* pixels = FinishOffscreen();
    Picture rgb(size_t(W) * H * 3);
    for (size_t i = 0; i < size_t(W) * H; ++i) std::memcpy(&rgb[i * 3], &pixels[i * 4], 3);
    return rgb;
  }

  // The same scene with every patch black (MainColour 300 leaves BaseColour zero and
  // ChangeRate 0 adds nothing): patches then add nothing to the picture.
  Picture RenderDarkPatches(SceneSettings s, const std::function<void()>& adjust = {}) {
    s.MainColour = 300;
    s.ChangeRate = 0.0f;
    return Render(s, adjust);
  }
};

Pixel At(const Picture& p, int x, int y) {
  const uint8_t* q = &p[(size_t(y) * W + x) * 3];
  return {q[0], q[1], q[2]};
}

// What the patches alone added, per pixel and channel (R, G, B).
std::vector<int> Difference(const Picture& lit, const Picture& dark) {
  std::vector<int> d(size_t(W) * H * 3);
  for (size_t i = 0; i < size_t(W) * H; ++i)
    for (int c = 0; c < 3; ++c) d[i * 3 + c] = int(lit[i * 3 + c]) - int(dark[i * 3 + c]);
  return d;
}

struct Spot {
  double X, Y;        // weighted centre of what was added, window pixels
  long Total;         // sum over all pixels and channels
  int PeakX, PeakY;   // the pixel that gained most
};

Spot Locate(const std::vector<int>& d) {
  Spot s = {0, 0, 0, 0, 0};
  int peak = -1;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int* v = &d[(size_t(y) * W + x) * 3];
      const int sum = v[0] + v[1] + v[2];
      s.X += double(x) * sum;
      s.Y += double(y) * sum;
      s.Total += sum;
      if (sum > peak) peak = sum, s.PeakX = x, s.PeakY = y;
    }
  }
  if (s.Total > 0) s.X /= double(s.Total), s.Y /= double(s.Total);
  return s;
}

// Where the shell point in direction R1(a1) R2(a2) R3(a3) (1, 0, 0) appears, with the
// rotations in the given axis order (0 = x, 1 = y, 2 = z), for the window's camera:
// eye 15 units from the centre, 45-degree vertical field of view.
void Project(const float* angles, const int order[3], double* px, double* py) {
  double v[3] = {1, 0, 0};
  for (int k = 2; k >= 0; --k) {  // the last rotation named is applied to the point first
    const int axis = order[k];
    const double a = angles[axis] * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double vi = v[i], vj = v[j];
    v[i] = c * vi - s * vj;
    v[j] = s * vi + c * vj;
  }
  const double x = ShellRadius * v[0], y = ShellRadius * v[1], z = ShellRadius * v[2] - 15;
  const double f = 1 / std::tan(22.5 * std::acos(-1.0) / 180);
  *px = (f * (double(H) / W) * x / -z + 1) / 2 * W - 0.5;
  *py = (f * y / -z + 1) / 2 * H - 0.5;
}

void PlaceBolt(int i, float ax, float ay, float az, float intensity) {
  // TurnBolts, at the start of the frame, lowers each angle by 0.1 to 0.2 degrees.
  Bolt& bolt = SceneState.Bolts[i];
  bolt.Angles[0] = ax + 0.15f;
  bolt.Angles[1] = ay + 0.15f;
  bolt.Angles[2] = az + 0.15f;
  bolt.Intensity = intensity;
}

TEST_F(Renderer, FewerThanTwoSpawnPointsDrawOnlyBackdropAndShell) {
  // In plain green everything but the backdrop and the shell shows more green than red:
  // ribbons (0, 0.65, 0.8), caps (0.65, 0.85, 0) and the patches.
  auto greenerThanRed = [](const Picture& p) {
    int count = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) count += At(p, x, y).G > At(p, x, y).R + 2;
    return count;
  };
  SceneSettings s = Green;
  s.SpawnPoints = 1;
  const Picture one = Render(s);
  EXPECT_EQ(FrameCounter, 1) << "a frame advances FrameCounter even with no bolt";
  EXPECT_EQ(greenerThanRed(one), 0);
  EXPECT_GT(At(one, W / 2, H / 2).G, 30) << "the grey core";
  EXPECT_GT(At(one, W / 2 + 30, H / 2).R, 5) << "the magenta shell";
  for (int32_t points : {0, -1, INT32_MIN}) {
    s.SpawnPoints = points;
    EXPECT_TRUE(Render(s) == one) << "SpawnPoints " << points;
  }
  s.SpawnPoints = 2;
  EXPECT_GT(greenerThanRed(Render(s)), 50) << "bolt 1 shows from SpawnPoints 2";
}

TEST_F(Renderer, StoredSettingsBeyondTheSceneDrawAsTheirBound) {
  struct Case {
    float Coverage;
    int32_t SpawnPoints;
    float BoundCoverage;
    int32_t BoundSpawnPoints;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {1.0f, 15, 4.0f, 15},   {3.0f, 15, 4.0f, 15},   {0.5f, 15, 4.0f, 15},
      {91.0f, 15, 90.0f, 15}, {inf, 15, 90.0f, 15},   {1e9f, 15, 90.0f, 15},
      {-3.0f, 15, 0.0f, 15},  {nan, 15, 0.0f, 15},    {-inf, 15, 0.0f, 15},
      {24.0f, 51, 24.0f, 50}, {24.0f, INT32_MAX, 24.0f, 50},
  };
  for (const Case& c : cases) {
    SceneSettings stored = Green, bound = Green;
    stored.Coverage = c.Coverage, stored.SpawnPoints = c.SpawnPoints;
    bound.Coverage = c.BoundCoverage, bound.SpawnPoints = c.BoundSpawnPoints;
    EXPECT_TRUE(Render(stored) == Render(bound))
        << "Coverage " << c.Coverage << " SpawnPoints " << c.SpawnPoints;
  }
}

TEST_F(Renderer, CoverageZeroAddsNothingFromThePatches) {
  SceneSettings zero = Green;
  zero.Coverage = 0.0f;
  const Picture dark = RenderDarkPatches(Green);
  EXPECT_TRUE(Render(zero) == dark);
  EXPECT_FALSE(Render(Green) == dark) << "with Coverage 24 the patches show";
}

TEST_F(Renderer, PatchLiesWhereTheBoltFramePointsInTheCycledColour) {
  // Colour cycling on: at frame 3070 the cycled colour (about 0.71, 0.35, 0.44) is far
  // from the base (0, 1, 0).
  const SceneSettings cycling = {85, 12.0f, 5.0f, 2};
  struct Case {
    const char* Where;
    float Angles[3];
  } const cases[] = {
      {"front, right and up", {90, 30, 45}},
      {"behind the core, seen through it", {0, 90, 0}},
      {"left and down", {200, -20, 130}},
  };
  const int xyz[3] = {0, 1, 2};
  const int others[5][3] = {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Where);
    auto place = [&] { PlaceBolt(1, c.Angles[0], c.Angles[1], c.Angles[2], 0.5f); };
    const Picture lit = Render(cycling, place, 3070);
    const Bolt bolt = SceneState.Bolts[1];  // as drawn, after the frame's turn
    float cycled[3];
    std::memcpy(cycled, SceneState.CycledColour, sizeof cycled);
    const float baseGreen = SceneState.BaseColour[1];
    const std::vector<int> added = Difference(lit, RenderDarkPatches(cycling, place));
    const Spot spot = Locate(added);
    ASSERT_GT(spot.Total, 1000) << "the patch adds light";

    double x, y;
    Project(bolt.Angles, xyz, &x, &y);
    EXPECT_NEAR(spot.X, x, 2.5);
    EXPECT_NEAR(spot.Y, y, 2.5);
    for (const auto& order : others) {
      double ox, oy;
      Project(bolt.Angles, order, &ox, &oy);
      if (std::hypot(ox - x, oy - y) > 10) {
        EXPECT_GT(std::hypot(ox - spot.X, oy - spot.Y), 7.5)
            << "rotation order " << order[0] << order[1] << order[2];
      }
    }

    // The peak: cycled colour x intensity x the glow's centre (236 / 255, a little
    // less after filtering).
    ASSERT_GT(std::fabs(cycled[1] - baseGreen), 0.5f) << "cycled must differ from base";
    const int* peak = &added[(size_t(spot.PeakY) * W + spot.PeakX) * 3];
    for (int ch = 0; ch < 3; ++ch) {
      const double expected = 255 * std::fmin(std::fmax(cycled[ch], 0.0f), 1.0f) * bolt.Intensity * 0.91;
      EXPECT_NEAR(peak[ch], expected, 7) << "channel " << ch;
    }
  }
}

TEST_F(Renderer, OverlappingPatchesAddUp) {
  SceneSettings s = Green;
  auto both = [] {
    PlaceBolt(1, 60, 20, 30, 0.3f);
    PlaceBolt(2, 60, 20, 30, 0.3f);
  };
  s.SpawnPoints = 2;
  const Spot one = Locate(Difference(Render(s, both), RenderDarkPatches(s, both)));
  const float first = SceneState.Bolts[1].Intensity;
  s.SpawnPoints = 3;
  const Spot two = Locate(Difference(Render(s, both), RenderDarkPatches(s, both)));
  const float second = SceneState.Bolts[2].Intensity;
  ASSERT_GT(one.Total, 1000);
  EXPECT_NEAR(double(two.Total) / one.Total, (first + second) / first, 0.03);
  EXPECT_NEAR(two.X, one.X, 1.0);
  EXPECT_NEAR(two.Y, one.Y, 1.0);
}

TEST_F(Renderer, ProjectionTakesAZeroHeightAsOne) {
  struct Case {
    int32_t Width, Height, ViewportHeight;
  } const cases[] = {{W, H, H}, {W, 0, 1}, {640, 0, 1}, {1, 1, 1}};
  const double f = 1 / std::tan(22.5 * std::acos(-1.0) / 180);
  for (const Case& c : cases) {
    SetProjection(c.Width, c.Height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.Width);
    EXPECT_EQ(viewport[3], c.ViewportHeight) << c.Width << "x" << c.Height;
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], f * c.ViewportHeight / c.Width, 1e-6) << "aspect " << c.Width << "x" << c.Height;
    EXPECT_NEAR(m[5], f, 1e-6);
    const double n = double(0.1f), far = 100;
    EXPECT_NEAR(m[10], -(far + n) / (far - n), 1e-6);
    EXPECT_NEAR(m[14], -2 * far * n / (far - n), 1e-6);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
}

TEST_F(Renderer, FramesEndedAsASwapDrawTheSamePictures) {
  // The render tool ends each frame with EndOffscreenFrame and reads only some; reading
  // every one finishes every frame. A run must give the same pictures either way.
  auto run = [&](bool readEvery) {
    Render({215, 24.0f, 5.0f, 33});  // set-up and frame 1
    std::vector<Picture> pictures;  // RGBA, frames 4 and 8
    for (int frame = 2; frame <= 8; ++frame) {
      AdvanceFrameCounter();
      DrawSceneFrame();
      if (readEvery) FinishOffscreen();
      else EndOffscreenFrame();
      if (frame % 4 == 0) {
        const uint8_t* pixels = FinishOffscreen();
        pictures.emplace_back(pixels, pixels + size_t(W) * H * 4);
      }
    }
    return pictures;
  };
  const std::vector<Picture> swapped = run(false), finished = run(true);
  ASSERT_EQ(swapped.size(), 2u);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_TRUE(swapped[0] == finished[0]) << "frame 4";
  EXPECT_TRUE(swapped[1] == finished[1]) << "frame 8";
  EXPECT_FALSE(swapped[0] == swapped[1]) << "the scene moved between the pictures";
}

TEST_F(Renderer, SetUpLeavesItsObjectsAndTheFrameStartState) {
  auto expectFrameStartState = [](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint v;
    glGetIntegerv(GL_BLEND_SRC, &v);
    EXPECT_EQ(v, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &v);
    EXPECT_EQ(v, GL_ONE);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LEQUAL);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    EXPECT_EQ(v, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &v);
    EXPECT_EQ(v, 1) << "every push popped";
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, &CapPatchVertices[0].X);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, &CapPatchVertices[0].S);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &v);
    EXPECT_EQ(v, 20);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &v);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  };
  Settings = {215, 24.0f, 5.0f, 33};
  SetProjection(W, H);
  InitGlState();
  InitScene();
  expectFrameStartState("after InitScene");
  EXPECT_TRUE(glIsList(1));
  EXPECT_TRUE(glIsList(2));
  EXPECT_FALSE(glIsList(3));
  EXPECT_TRUE(glIsTexture(1));
  GLint v;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
  EXPECT_EQ(v, GL_ALPHA);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &v);
  EXPECT_EQ(v, 64);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &v);
  EXPECT_EQ(v, 1) << "the whole mipmap chain";
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR_MIPMAP_LINEAR);
  for (int frame = 0; frame < 3; ++frame) DrawSceneFrame();
  expectFrameStartState("after three frames");
}

}  // namespace
