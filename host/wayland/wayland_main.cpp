#include "host/wayland/wayland_main.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/flags.h"
#include "common/fps_overlay.h"
#include "host/frame_loop.h"
#include "host/linux/stop_signal.h"
#include "host/wayland/wayland_display.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
struct WaylandSaverModule {
  bool SetUp = false;  // the scene is set up in the context
};
WaylandSaverModule Saver;

int64_t Now(void*) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool Poll(void*, int* code) { return PollWaylandDisplay(code); }
int SurfaceCount(void*) { return WaylandSurfaceCount(); }
LoopSurface Surface(void*, int index) { return WaylandSurfaceState(index); }

// The scene is set up on the first surface that ever draws: one context for them all.
bool MakeCurrent(void*, int index, SceneViews* views) {
  if (!MakeWaylandSurfaceCurrent(index, views)) return false;
  if (!Saver.SetUp) {
    SetUpScene(views->Width, views->Height);
    Saver.SetUp = true;
  }
  return true;
}

bool Present(void*, int index, int64_t step, int64_t now) { return PresentWaylandSurface(index, step, now); }

void Wait(void* host, int64_t until) {
  const int64_t left = until < 0 ? -1 : until - Now(host);
  WaitWaylandDisplay(until < 0 ? -1 : (left > 0 ? left : 0), StopSignalWakeFd());
}

int Stopped(void*) { return StopSignalReceived(); }
}  // namespace

int RunWaylandSaver(const LinuxOptions& options) {
  std::string error;
  if (!OpenWaylandDisplay(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    CloseWaylandDisplay();
    return 1;
  }
  // Before the scene is built, as the saver window's reseed; the process id keeps two
  // savers started in the same second apart. Nothing is stored on Linux: the defaults,
  // then the flags.
  const SettingsRecord given = SettingsFromFlags(options.Scene);
  StartScene(DefaultSettings, &given,
             options.Seeded ? SceneSeed{SeedSource::Given, options.Seed} : SceneSeed{SeedSource::Clock, uint32_t(getpid())});

  StopSignalsToLoop();
  const FrameTarget target = {nullptr, Now, Poll, SurfaceCount, Surface, MakeCurrent, Present, Wait, Stopped};
  LoopOptions loop = {};
  loop.Steps = options.Frames;
  loop.LeastGap = options.DelayGiven ? options.DelayMicroseconds : 0;
  loop.ShowFps = options.ShowFps;
  loop.CountFps = CountFpsFrame;
  loop.DrawFps = DrawFpsOverlay;
  const int code = RunFrameLoop(target, loop);
  // Input and a stop signal end without a line; a failure or the surfaces' close with one.
  if (!WaylandEndLine().empty()) std::fprintf(stderr, "%s\n", WaylandEndLine().c_str());
  CloseWaylandDisplay();
  return code;
}
