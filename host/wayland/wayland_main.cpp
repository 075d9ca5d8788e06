#include "host/wayland/wayland_main.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/fps_overlay.h"
#include "common/stop_signal.h"
#include "host/frame_pacing.h"
#include "host/wayland/wayland_display.h"
#include "scene/scene_session.h"

namespace {
struct WaylandSaverModule {
  bool SetUp = false;                     // the scene is set up in the context
  int32_t ViewWidth = 0, ViewHeight = 0;  // the drawable size the projection was made for
};
WaylandSaverModule Saver;

int64_t MonotonicMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The context current on the slot's surface with the projection for its size; the
// scene set up on the first surface that ever draws.
bool Begin(int slot) {
  int32_t width = 0, height = 0;
  if (!MakeWaylandSurfaceCurrent(slot, &width, &height)) return false;
  if (!Saver.SetUp) {
    SetUpScene(width, height);
    Saver.SetUp = true;
  } else if (width != Saver.ViewWidth || height != Saver.ViewHeight) {
    ResizeScene(width, height);
  }
  Saver.ViewWidth = width;
  Saver.ViewHeight = height;
  return true;
}

bool Finish(int slot, bool showFps) {
  if (showFps) DrawFpsOverlay(Saver.ViewWidth, Saver.ViewHeight);
  return PresentWaylandSurface(slot, MonotonicMicroseconds());
}

int Stop(int code, bool withLine) {
  if (withLine) std::fprintf(stderr, "%s\n", WaylandEndLine().c_str());
  CloseWaylandDisplay();
  return code;
}
}  // namespace

int RunWaylandSaver(const LinuxOptions& options) {
  std::string error;
  if (!OpenWaylandDisplay(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    CloseWaylandDisplay();
    return 1;
  }
  // Before the scene is built, as the saver window's reseed; the process id keeps two
  // savers started in the same second apart.
  if (options.Seeded) SeedScene(options.Seed);
  else SeedSceneFromClock(uint32_t(getpid()));

  const int64_t leastGap = options.DelayGiven ? options.DelayMicroseconds : 0;
  int32_t drawn = 0;
  int64_t lastFrame = -1;
  PacedSurface paced[MaxWaylandSurfaces];
  int32_t shown[MaxWaylandSurfaces] = {};  // the frame each slot last showed
  StopSignalsToLoop();
  while (StopSignalReceived() == 0) {
    const WaylandEvents events = DispatchWaylandDisplay();
    if (events.Ended) return Stop(0, false);
    if (events.Lost) return Stop(1, true);
    if (events.AllClosed) return Stop(0, true);

    PaceWaylandSurfaces(paced);
    const bool holding = options.Frames != 0 && drawn >= options.Frames;
    const int64_t now = MonotonicMicroseconds();
    const FrameDecision next = holding ? FrameDecision{false, -1} : DecideNextFrame(paced, MaxWaylandSurfaces, now, lastFrame, leastGap);
    if (next.DrawNow) {
      // One frame: advanced and drawn on the first ready surface, drawn again on the rest.
      bool first = true;
      for (int i = 0; i < MaxWaylandSurfaces; ++i) {
        if (!paced[i].Ready) continue;
        if (!Begin(i)) return Stop(1, true);
        if (first) DrawSceneFrame();
        else DrawSceneAgain();
        if (first && options.ShowFps) CountFpsFrame(double(now) * 1e-6);
        first = false;
        if (!Finish(i, options.ShowFps)) return Stop(1, true);
        shown[i] = drawn + 1;
      }
      SceneFramePresented();
      ++drawn;
      lastFrame = now;
      continue;
    }
    if (drawn > 0) {
      // A surface that has not shown the current frame (new, resized, or one that was
      // not ready for it) shows it as soon as it can.
      for (int i = 0; i < MaxWaylandSurfaces; ++i) {
        if (!paced[i].Ready || (!WaylandSurfaceNeedsDraw(i) && shown[i] == drawn)) continue;
        if (!Begin(i)) return Stop(1, true);
        DrawSceneAgain();
        if (!Finish(i, options.ShowFps)) return Stop(1, true);
        shown[i] = drawn;
      }
    }
    WaitWaylandDisplay(next.WaitMicroseconds, StopSignalWakeFd());
  }
  return Stop(0, false);
}
