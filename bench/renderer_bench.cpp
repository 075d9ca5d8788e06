// Per-frame cost of the scene. A frame (DrawSceneFrame over the whole picture) is timed to the finished
// picture (glFinish, where the window would swap), offscreen in Mesa's software
// rasteriser, with the default settings (Coverage 24) and SpawnPoints 15 (the default,
// 14 bolts drawn) or 33 (the dialog's largest, 32 bolts); the clear-only frame in the
// same context is the floor that no scene can go under. Frames count the page faults they
// take. The heap is tuned at start-up as in every native program with a frame loop;
// `renderer_bench --system-heap` runs without the tuning, to show what it saves.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "common/frame_heap.h"
#include "common/offscreen.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {

constexpr int Width = 1920, Height = 1080;

constexpr SceneViews WholePicture = {Width, Height, 1, {{0, 0, Width, Height}}};

void StartProcess() {
  SeedScene(1);
  StartSceneProcess();
  StartScene(DefaultSettings, nullptr, SceneSeed{SeedSource::ProcessStart, 0});
  FrameCounter = 0;
}

// One context for the whole run, made on first use and never torn down, as a program
// has. Tearing one down frees large mappings, after which glibc's sliding thresholds
// stay raised for good and an untuned heap would look better than a program's.
bool StartBenchScene(benchmark::State& state) {
  static bool made = false;
  if (!made) {
    std::string error;
    if (!CreateOffscreen(Width, Height, &error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    StartProcess();
    SetUpScene(Width, Height);
    made = true;
  }
  StartProcess();
  SetUpSceneState();
  return true;
}

void BM_AdvanceScene(benchmark::State& state) {
  StartProcess();
  SetUpSceneState();
  for (auto _ : state) {
    AdvanceSceneFrame();
    SceneFramePresented();
    benchmark::DoNotOptimize(SceneState.CycledColour[0]);
  }
}
BENCHMARK(BM_AdvanceScene)->Unit(benchmark::kMicrosecond);

long PageFaults() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

void BM_DrawFrame1920x1080(benchmark::State& state) {
  if (!StartBenchScene(state)) return;
  Settings.SpawnPoints = int32_t(state.range(0));
  const long faultsBefore = PageFaults();
  for (auto _ : state) {
    DrawSceneFrame(WholePicture);
    FinishOffscreen();
    SceneFramePresented();
  }
  state.counters["faults"] = benchmark::Counter(double(PageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawFrame1920x1080)->ArgName("SpawnPoints")->Arg(15)->Arg(33)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearOnly1920x1080(benchmark::State& state) {
  if (!StartBenchScene(state)) return;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FinishOffscreen();
  }
}
BENCHMARK(BM_ClearOnly1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --system-heap: glibc's own thresholds, what a program without the tuning meets.
  if (argc > 1 && std::strcmp(argv[1], "--system-heap") == 0) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  } else {
    KeepHeapAcrossFrames();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
