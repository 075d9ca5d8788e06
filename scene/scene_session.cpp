#include "scene/scene_session.h"

#include <ctime>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"

void StartSceneProcess() { InitPeriodFactors(); }

void ApplySceneSettings(const SettingsRecord& settings) {
  Settings = settings;
  SetBaseColour(Settings.MainColour);
}

void SeedScene(uint32_t seed) { SeedRandom(seed); }

void SeedSceneFromClock(uint32_t salt) {
  // Whole seconds since 1970, so two reseeds within one second leave the same state.
  ReseedFromSeconds(uint32_t(std::time(nullptr)) ^ salt);
}

void SetUpScene(int32_t width, int32_t height) {
  SetProjection(width, height);
  InitGlState();
  InitScene();
}

void ResizeScene(int32_t width, int32_t height) { SetProjection(width, height); }

void DrawSceneFrame() {
  AdvanceScene();
  DrawScene();
  AdvanceFrameCounter();
}

void DrawSceneAgain() { DrawScene(); }

void SceneFramePresented() { AdvanceFrameCounter(); }

void SetUpSceneState() { InitSceneState(); }

void AdvanceSceneFrame() {
  AdvanceScene();
  AdvanceFrameCounter();
}
