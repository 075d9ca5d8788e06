// The scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <time.h>

#include <cstdio>
#include <string>

#include "common/fps_overlay.h"
#include "host/frame_loop.h"
#include "host/linux/stop_signal.h"
#include "host/x11/hack_main.h"
#include "host/x11/hack_window.h"
#include "scene/scene_session.h"

namespace {
// The hack's one surface as the frame loop sees it.
struct HackSurfaceModule {
  int64_t ShownStep = -1;  // the step the window shows; -1 after a resize or an expose
};
HackSurfaceModule Surface;

int64_t MonotonicMicroseconds(void*) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The user's close and the window's end are endings, not failures; the daemon's window
// gone means its stop signal is coming.
bool Poll(void*, int* code) {
  const HackWindowEvents events = PollHackWindow();
  if (events.Stopping) {
    CloseHackWindow();
    AwaitStopSignal();
  }
  if (events.Closed || events.Gone) {
    *code = 0;
    return false;
  }
  // The last frame stays in the back buffer, which Mesa keeps across swaps, but a new
  // size needs a new frame, and an expose is repaired by drawing the state again.
  if (events.Resized || events.Exposed) Surface.ShownStep = -1;
  return true;
}

int OneSurface(void*) { return 1; }

// A swap that blocks for the display paces itself; Xvfb's never does.
LoopSurface Seen(void*, int) { return LoopSurface{true, false, 0, Surface.ShownStep}; }

bool Current(void*, int, SceneViews* views) {
  *views = HackViews();
  return true;
}

bool Present(void*, int, int64_t step, int64_t) {
  SwapHackWindow();
  Surface.ShownStep = step;
  return true;
}

void Wait(void*, int64_t until) {
  const int64_t now = MonotonicMicroseconds(nullptr);
  WaitForHackWindow(until < 0 ? -1 : until > now ? until - now : 0, StopSignalWakeFd());
}

int Stopped(void*) { return StopSignalReceived(); }
}  // namespace

int RunX11Hack(const LinuxOptions& options) {
  std::string error;
  const HackWindowOpen opened = OpenHackWindow(options, &error);
  if (opened != HackWindowOpen::Ready) {
    // A window that the daemon destroyed while stopping the hack is no failure: no line
    // for its log, and the run ends by the daemon's signal.
    const bool failed = opened == HackWindowOpen::Failed;
    if (failed) std::fprintf(stderr, "%s\n", error.c_str());
    CloseHackWindow();
    if (opened == HackWindowOpen::Stopping) AwaitStopSignal();
    return failed ? 1 : 0;
  }
  // The window's id is mixed into the clock, so hacks started in the same second on
  // several windows (one per screen) do not draw the same scene.
  const SettingsRecord given = SettingsFromFlags(options.Scene);
  StartScene(DefaultSettings, &given,
             options.Seeded ? SceneSeed{SeedSource::Given, options.Seed} : SceneSeed{SeedSource::Clock, HackWindowId()});
  const SceneViewport view = HackViewport();
  SetUpScene(view.Width, view.Height);
  StopSignalsToLoop();

  const FrameTarget target = {nullptr, MonotonicMicroseconds, Poll, OneSurface, Seen, Current, Present, Wait, Stopped};
  const LoopOptions loop = {options.Frames, options.DelayMicroseconds, options.ShowFps, false, CountFpsFrame,
                            DrawFpsOverlay};
  const int code = RunFrameLoop(target, loop);
  CloseHackWindow();
  return code;
}
