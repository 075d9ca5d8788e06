// Per-frame cost of the scene. DrawFrame is timed to the finished picture (glFinish,
// where the window would swap), offscreen in Mesa's software rasteriser, with the
// default settings (Coverage 24) and SpawnPoints 15 (the default, 14 bolts drawn) or
// 33 (the dialog's largest, 32 bolts); the clear-only frame in the same
// context is the floor that no scene can go under.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "tools/offscreen.h"

namespace {

constexpr int Width = 1920, Height = 1080;

void StartProcess() {
  SeedRandom(1);
  InitPeriodFactors();
  UseDefaultSettings();
  FrameCounter = 0;
}

bool StartScene(benchmark::State& state) {
  std::string error;
  if (!CreateOffscreen(Width, Height, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  StartProcess();
  SetProjection(Width, Height);
  InitGlState();
  InitScene();
  return true;
}

void BM_AdvanceScene(benchmark::State& state) {
  StartProcess();
  InitSceneState();
  for (auto _ : state) {
    AdvanceScene();
    AdvanceFrameCounter();
    AdvanceFrameCounter();
    benchmark::DoNotOptimize(SceneState.CycledColour[0]);
  }
}
BENCHMARK(BM_AdvanceScene)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame1920x1080(benchmark::State& state) {
  if (!StartScene(state)) return;
  Settings.SpawnPoints = int32_t(state.range(0));
  for (auto _ : state) {
    DrawFrame();
    FinishOffscreen();
    AdvanceFrameCounter();
  }
  DestroyOffscreen();
}
BENCHMARK(BM_DrawFrame1920x1080)->ArgName("SpawnPoints")->Arg(15)->Arg(33)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearOnly1920x1080(benchmark::State& state) {
  if (!StartScene(state)) return;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FinishOffscreen();
  }
  DestroyOffscreen();
}
BENCHMARK(BM_ClearOnly1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
