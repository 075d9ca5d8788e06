// The scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <time.h>

#include <cstdio>
#include <string>

#include "common/fps_overlay.h"
#include "common/stop_signal.h"
#include "host/x11/hack_main.h"
#include "host/x11/hack_window.h"
#include "scene/scene_session.h"

namespace {
double MonotonicSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + now.tv_nsec * 1e-9;
}
}  // namespace

int RunX11Hack(const LinuxOptions& options) {
  std::string error;
  const HackWindowOpen opened = OpenHackWindow(options, &error);
  if (opened != HackWindowOpen::Ready) {
    // A window that the daemon destroyed while stopping the hack is an ending, not a
    // failure: no line for its log.
    const bool failed = opened != HackWindowOpen::Vanished;
    if (failed) std::fprintf(stderr, "%s\n", error.c_str());
    CloseHackWindow();
    return failed ? 1 : 0;
  }
  // The saver window reseeds from the clock before the scene is built.
  // The window's id is mixed into the clock, so hacks started in the same second on
  // several windows (one per screen) do not draw the same scene.
  if (options.Seeded) SeedScene(options.Seed);
  else SeedSceneFromClock(HackWindowId());
  // The projection is the drawn part's; where that part lies is set after it.
  SceneViewport view = HackViewport();
  SetUpScene(view.Width, view.Height);
  UseHackViewport(view);
  StopSignalsToLoop();

  int32_t drawn = 0;
  while (StopSignalReceived() == 0) {
    const HackWindowEvents events = PollHackWindow();
    if (events.Closed || events.Gone) break;
    if (events.Resized) {
      view = HackViewport();
      ResizeScene(view.Width, view.Height);
      UseHackViewport(view);
    }
    const bool holding = options.Frames != 0 && drawn >= options.Frames;
    if (holding) {
      // The last frame stays in the back buffer, which Mesa keeps across swaps: showing
      // it again repairs what an expose lost.
      if (events.Exposed) SwapHackWindow();
      WaitForHackWindow(-1, StopSignalWakeFd());
      continue;
    }
    DrawSceneFrame();
    if (options.ShowFps) {
      CountFpsFrame(MonotonicSeconds());
      DrawFpsOverlay(view.Width, view.Height);
    }
    SwapHackWindow();
    SceneFramePresented();
    ++drawn;
    WaitForHackWindow(options.DelayMicroseconds, StopSignalWakeFd());
  }
  CloseHackWindow();
  return 0;
}
