// Temporary stand-in for the scene session, on the scene's existing steps, until the
// real module reaches this branch. DrawSceneAgain replays the last frame's advance from
// a copy of the state before it, then puts the state back.
#include "scene/scene_session.h"

#include <ctime>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"

namespace {
struct SessionShim {
  SceneStateRecord Before;       // SceneState before the last DrawSceneFrame
  int32_t CounterBefore = 0;     // FrameCounter then
  uint32_t RandomBefore = 0;     // the generator state then
  bool Drawn = false;            // a frame has been drawn
};
SessionShim Shim;
}  // namespace

void StartSceneProcess() { InitPeriodFactors(); }

void ApplySceneSettings(const SettingsRecord& settings) {
  Settings = settings;
  SetBaseColour(Settings.MainColour);
}

void SeedScene(uint32_t seed) { SeedRandom(seed); }

void SeedSceneFromClock(uint32_t salt) { ReseedFromSeconds(uint32_t(std::time(nullptr)) ^ salt); }

void SetUpScene(int32_t width, int32_t height) {
  SetProjection(width, height);
  InitGlState();
  InitScene();
}

void ResizeScene(int32_t width, int32_t height) { SetProjection(width, height); }

void DrawSceneFrame() {
  Shim.Before = SceneState;
  Shim.CounterBefore = FrameCounter;
  Shim.RandomBefore = RandomState();
  Shim.Drawn = true;
  DrawFrame();
}

void DrawSceneAgain() {
  if (!Shim.Drawn) return;
  const SceneStateRecord now = SceneState;
  const int32_t counter = FrameCounter;
  const uint32_t random = RandomState();
  SceneState = Shim.Before;
  FrameCounter = Shim.CounterBefore;
  SeedRandom(Shim.RandomBefore);
  DrawFrame();
  SceneState = now;
  FrameCounter = counter;
  SeedRandom(random);
}

void SceneFramePresented() { AdvanceFrameCounter(); }
