// The scene session as a host calls it, drawn into an offscreen Mesa context: the one
// place BaseColour is derived, the clock's reseed and its salt, a frame drawn again
// without a side effect, and the drawing and the state-only hosts reaching the same
// state frame by frame.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/offscreen.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "support/scene_snapshot.h"

namespace {

constexpr int W = 160, H = 120;

std::vector<uint8_t> Picture() {
  const uint8_t* pixels = FinishOffscreen();
  return std::vector<uint8_t>(pixels, pixels + size_t(W) * H * 4);
}

// A process as a host starts it: all zero, process start, the settings, a seed.
void StartHost(const SettingsRecord& settings, uint32_t seed) {
  std::memset(&SceneState, 0, sizeof SceneState);
  FrameCounter = 0;
  SeedRandom(1);
  StartSceneProcess();
  ApplySceneSettings(settings);
  SeedScene(seed);
}

class SceneSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(CreateOffscreen(W, H, &error)) << error;
  }
  void TearDown() override { DestroyOffscreen(); }
};

TEST(SceneSessionSettings, ApplyingASettingsRecordDerivesBaseColourFromItsMainColour) {
  struct Case {
    int32_t MainColour;
    float Base[3];
    const char* What;
  } const cases[] = {
      {215, {1, 0, 1}, "the default"},
      {0, {1, 0, 0}, "red"},
      {33, {1, 0.73326f, 0}, "towards yellow"},
      {130, {0, 1.11111f, 1}, "rule 5 overlapping rule 4"},
      {-1, {1, -0.02222f, 0}, "below the wheel"},
      {255, {7, 7, 7}, "255 keeps the previous colour"},
      {0x636261, {7, 7, 7}, "far above keeps it too"},
  };
  for (const Case& c : cases) {
    for (float& ch : SceneState.BaseColour) ch = 7.0f;
    const SettingsRecord record = {c.MainColour, 12.0f, 3.0f, 9};
    ApplySceneSettings(record);
    EXPECT_EQ(Settings.MainColour, c.MainColour) << c.What;
    EXPECT_EQ(Settings.Coverage, 12.0f) << c.What;
    EXPECT_EQ(Settings.ChangeRate, 3.0f) << c.What;
    EXPECT_EQ(Settings.SpawnPoints, 9) << c.What;
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(SceneState.BaseColour[ch], c.Base[ch], 1e-4) << c.What << " channel " << ch;
  }
}

// The clock's seconds may tick between the reseed and the reference: retried until
// both fall in one second.
TEST(SceneSessionSeeding, TheClockReseedWithoutSaltIsTheSaversAndASaltMakesAnother) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    SeedSceneFromClock(0);
    const uint32_t unsalted = RandomState();
    SeedSceneFromClock(0x1a00007);
    const uint32_t salted = RandomState();
    SeedSceneFromClock(0x1c00007);
    const uint32_t otherSalt = RandomState();
    ReseedFromSeconds(uint32_t(before));
    const uint32_t saver = RandomState();
    if (std::time(nullptr) != before) continue;
    EXPECT_EQ(unsalted, saver) << "salt 0 is the Windows saver's reseed";
    EXPECT_NE(salted, unsalted) << "a window id changes the seed";
    EXPECT_NE(salted, otherSalt) << "two windows in one second differ";
    return;
  }
  FAIL() << "the clock never held one second across the reseeds";
}

TEST_F(SceneSession, DrawingAgainShowsTheSameFrameAndChangesNothing) {
  StartHost(DefaultSettings, 4242);
  SetUpScene(W, H);
  for (int frame = 0; frame < 5; ++frame) {
    DrawSceneFrame();
    SceneFramePresented();
  }
  DrawSceneFrame();
  const std::vector<uint8_t> shown = Picture();
  const Snapshot after = Take();
  for (int surface = 2; surface <= 3; ++surface) {
    glClearColor(0.3f, 0.6f, 0.9f, 1.0f);  // what a second surface might hold before
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);  // the scene's own clear colour again
    DrawSceneAgain();
    EXPECT_TRUE(Picture() == shown) << "surface " << surface << " shows another picture";
    EXPECT_EQ(Difference(Take(), after), "") << "surface " << surface;
  }
  SceneFramePresented();
  DrawSceneFrame();
  EXPECT_FALSE(Picture() == shown) << "the next frame moved on";
}

// What quillomarent-scene prints must be what quillomarent-render draws from.
TEST_F(SceneSession, TheStateOnlyHostReachesTheDrawingHostsStateEveryFrame) {
  const SettingsRecord settings = {130, 24.0f, 7.5f, 33};
  StartHost(settings, 99);
  SetUpSceneState();
  std::vector<Snapshot> stateOnly;
  for (int frame = 0; frame < 20; ++frame) {
    AdvanceSceneFrame();
    SceneFramePresented();
    stateOnly.push_back(Take());
  }
  StartHost(settings, 99);
  SetUpScene(W, H);
  for (int frame = 0; frame < 20; ++frame) {
    DrawSceneFrame();
    SceneFramePresented();
    ASSERT_EQ(Difference(Take(), stateOnly[frame]), "") << "frame " << frame + 1;
  }
  EXPECT_EQ(FrameCounter, 40) << "two counter steps a frame";
}

TEST_F(SceneSession, AResizeSetsTheViewportAndLeavesTheStateAlone) {
  StartHost(DefaultSettings, 7);
  SetUpScene(W, H);
  DrawSceneFrame();
  const Snapshot before = Take();
  ResizeScene(W / 2, 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], W / 2);
  EXPECT_EQ(viewport[3], 1) << "a height of 0 counts as 1";
  EXPECT_EQ(Difference(Take(), before), "");
}

// What an older frame leaves in the buffer, so that a view that fails to clear shows.
void FillWithAnOldFrame() {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.3f, 0.6f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);  // the scene's own clear colour again
}

// The views a host gives against the placement the hosts did themselves before: the
// Windows scene window's per-monitor frame (the whole window cleared, then per monitor
// projection, viewport and scissor, the first advancing) and the hack's bounded box on
// the root window (projection of the box, viewport moved onto it, no scissor). The same
// bytes and the same state, a second frame drawn again included.
TEST_F(SceneSession, ViewsDrawWhatTheHostsPlacementDrew) {
  struct Case {
    const char* What;
    SceneViews Views;
    bool ByMonitor;  // placed as the Windows scene window placed several monitors
  } const cases[] = {
      {"the whole drawable", {W, H, 1, {{0, 0, W, H}}}, false},
      {"a bounded box on the root window", {W, H, 1, {{20, 10, W - 40, H - 20}}}, false},
      {"two monitors side by side", {W, H, 2, {{0, 0, W / 2, H}, {W / 2, 0, W / 2, H}}}, true},
      {"two monitors with a gap no monitor shows", {W, H, 2, {{0, 0, W / 2 - 10, H}, {W / 2, H / 3, W / 2, H / 2}}}, true},
      {"three, one portrait", {W, H, 3, {{0, 0, 60, H}, {60, 0, 70, 60}, {130, 30, 30, 90}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StartHost(DefaultSettings, 31);
    SetUpScene(W, H);
    FillWithAnOldFrame();
    DrawSceneFrame(c.Views);
    const std::vector<uint8_t> given = Picture();
    FillWithAnOldFrame();
    DrawSceneAgain(c.Views);
    const std::vector<uint8_t> givenAgain = Picture();
    const Snapshot givenState = Take();

    StartHost(DefaultSettings, 31);
    const SceneViewport& first = c.Views.Views[0];
    SetUpScene(first.Width, first.Height);
    std::vector<uint8_t> placed[2];
    for (int pass = 0; pass < 2; ++pass) {
      FillWithAnOldFrame();
      if (!c.ByMonitor) {
        glViewport(first.X, first.Y, first.Width, first.Height);
        if (pass == 0) DrawSceneFrame();
        else DrawSceneAgain();
      } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        for (int i = 0; i < c.Views.Count; ++i) {
          const SceneViewport& m = c.Views.Views[i];
          ResizeScene(m.Width, m.Height);
          glViewport(m.X, m.Y, m.Width, m.Height);
          glScissor(m.X, m.Y, m.Width, m.Height);
          if (i == 0 && pass == 0) DrawSceneFrame();
          else DrawSceneAgain();
        }
        glDisable(GL_SCISSOR_TEST);
      }
      placed[pass] = Picture();
    }
    EXPECT_TRUE(given == placed[0]) << "the frame differs from the hosts' own placement";
    EXPECT_TRUE(givenAgain == placed[1]) << "the frame drawn again differs";
    EXPECT_EQ(Difference(givenState, Take()), "");
  }
}

// Taller than wide, 45 degrees span the width: the shell's faint sphere is lit across
// 0.853 of the width, centred, with black columns on both sides; at the landscape angle
// it would overhang both sides and light every column.
TEST_F(SceneSession, APortraitDrawableShowsTheWholeWidthOfTheSphere) {
  constexpr int PortraitW = 90, PortraitH = 160;
  std::string error;
  ASSERT_TRUE(CreateOffscreen(PortraitW, PortraitH, &error)) << error;
  StartHost(DefaultSettings, 5);
  SetUpScene(PortraitW, PortraitH);
  DrawSceneFrame(SceneViews{PortraitW, PortraitH, 1, {{0, 0, PortraitW, PortraitH}}});
  const uint8_t* rgba = FinishOffscreen();
  int left = PortraitW, right = -1;
  for (int y = 0; y < PortraitH; ++y)
    for (int x = 0; x < PortraitW; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * PortraitW + size_t(x)) * 4];
      if (p[0] <= 4 && p[1] <= 4 && p[2] <= 4) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  const int lit = right - left + 1, want = PortraitW * 853 / 1000;
  EXPECT_GT(left, 0) << "the sphere is cut on the left";
  EXPECT_LT(right, PortraitW - 1) << "the sphere is cut on the right";
  EXPECT_NEAR(lit, want, want / 25 + 1) << "columns " << left << " to " << right;
  EXPECT_NEAR((left + right) / 2.0, (PortraitW - 1) / 2.0, 2.0);
}

// The vertical angle: 45 degrees for landscape and square drawables (their bytes are
// those of the 45-degree view), widened on portrait ones so that 45 span the width.
TEST(SceneProjection, PortraitWidensTheVerticalAngleSoThatFortyFiveSpanTheWidth) {
  const double Degrees = 180.0 / 3.14159265358979323846;
  struct Case {
    int32_t Width, Height;
    double Angle;
  } const cases[] = {
      {1920, 1080, 45.0}, {640, 640, 45.0}, {1, 0, 45.0}, {0, 0, 45.0},
      {360, 640, 2.0 * std::atan(std::tan(22.5 / Degrees) * 640.0 / 360.0) * Degrees},
      {720, 1280, 2.0 * std::atan(std::tan(22.5 / Degrees) * 1280.0 / 720.0) * Degrees},
      {1, 1000, 2.0 * std::atan(std::tan(22.5 / Degrees) * 1000.0) * Degrees},
  };
  for (const Case& c : cases) {
    const double angle = VerticalAngle(c.Width, c.Height);
    EXPECT_NEAR(angle, c.Angle, 1e-9) << c.Width << " x " << c.Height;
    if (c.Height <= c.Width) {
      EXPECT_EQ(angle, 45.0) << "landscape keeps exactly 45 degrees";
    }
  }
  EXPECT_NEAR(VerticalAngle(360, 640), 72.73, 0.01);
}

}  // namespace
