// The scene session as a host calls it, drawn into an offscreen Mesa context: the one
// place BaseColour is derived, the clock's reseed and its salt, a frame drawn again
// without a side effect, and the drawing and the state-only hosts reaching the same
// state frame by frame.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/offscreen.h"
#include "scene/random.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {

constexpr int W = 160, H = 120;

// Everything a frame may change: the scene state, the counter and the generator.
struct Snapshot {
  SceneStateRecord State;
  int32_t Counter;
  uint32_t Random;
};

Snapshot Take() {
  Snapshot s;
  std::memcpy(&s.State, &SceneState, sizeof SceneState);
  s.Counter = FrameCounter;
  s.Random = RandomState();
  return s;
}

// Byte for byte; the first differing part named, "" when equal.
std::string Difference(const Snapshot& a, const Snapshot& b) {
  if (a.Counter != b.Counter) return "frame counter " + std::to_string(a.Counter) + " vs " + std::to_string(b.Counter);
  if (a.Random != b.Random) return "generator " + std::to_string(a.Random) + " vs " + std::to_string(b.Random);
  if (std::memcmp(&a.State, &b.State, sizeof a.State) != 0) return "scene state";
  return "";
}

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

}  // namespace
