#include "scene/scene_session.h"

#include <ctime>

#include "scene/colour.h"
#include "scene/gl_api.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"

void StartSceneProcess() { InitPeriodFactors(); }

void ApplySceneSettings(const SettingsRecord& settings) {
  Settings = settings;
  SetBaseColour(Settings.MainColour);
}

void StartScene(const SettingsRecord& stored, const SettingsRecord* given, SceneSeed seed) {
  ApplySceneSettings(stored);
  if (given != nullptr) ApplySceneSettings(*given);
  switch (seed.Source) {
    case SeedSource::Given: SeedScene(seed.Value); break;
    case SeedSource::Clock: SeedSceneFromClock(seed.Value); break;
    case SeedSource::ProcessStart: break;
  }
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

namespace {
// One view filling the drawable needs neither the clear of the whole nor a scissor box:
// the backdrop's own clear covers it.
bool FillsDrawable(const SceneViews& views) {
  const SceneViewport& v = views.Views[0];
  return views.Count == 1 && v.X == 0 && v.Y == 0 && v.Width == views.Width && v.Height == views.Height;
}

void DrawInViews(const SceneViews& views) {
  glDisable(GL_SCISSOR_TEST);
  if (views.Count <= 0) return;
  if (FillsDrawable(views)) {
    SetProjection(views.Width, views.Height);
    DrawScene();
    return;
  }
  // The backdrop's clear reaches only the scissor box, so what no view shows is cleared
  // here, once per frame.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  const int count = views.Count < MaxSceneViewports ? views.Count : MaxSceneViewports;
  for (int i = 0; i < count; ++i) {
    const SceneViewport& v = views.Views[i];
    SetProjection(v.Width, v.Height);  // the view's aspect; the viewport then moved onto it
    glViewport(v.X, v.Y, v.Width, v.Height);
    glScissor(v.X, v.Y, v.Width, v.Height);
    DrawScene();
  }
  glDisable(GL_SCISSOR_TEST);
}
}  // namespace

void DrawSceneFrame(const SceneViews& views) {
  AdvanceScene();
  DrawInViews(views);
  AdvanceFrameCounter();
}

void DrawSceneAgain(const SceneViews& views) { DrawInViews(views); }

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
