// The scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "common/fps_overlay.h"
#include "common/hack_flags.h"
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

int RunX11Hack(const HackOptions& options, const volatile sig_atomic_t* stopRequested, const sigset_t* waitMask) {
  std::string error;
  if (!OpenHackWindow(options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    CloseHackWindow();
    return 1;
  }
  // The saver window reseeds from the clock before the scene is built.
  // The window's id is mixed into the clock, so hacks started in the same second on
  // several windows (one per screen) do not draw the same scene.
  if (options.Seeded) SeedScene(options.Seed);
  else SeedSceneFromClock(HackWindowId());
  int width = 0, height = 0;
  HackWindowSize(&width, &height);
  SetUpScene(width, height);

  int32_t drawn = 0;
  while (!*stopRequested) {
    const HackWindowEvents events = PollHackWindow();
    if (events.Closed || events.Gone) break;
    if (events.Resized) {
      HackWindowSize(&width, &height);
      ResizeScene(width, height);
    }
    const bool holding = options.Frames != 0 && drawn >= options.Frames;
    if (holding) {
      // The last frame stays in the back buffer, which Mesa keeps across swaps: showing
      // it again repairs what an expose lost.
      if (events.Exposed) SwapHackWindow();
      WaitForHackWindow(-1, waitMask);
      continue;
    }
    DrawSceneFrame();
    if (options.ShowFps) {
      CountFpsFrame(MonotonicSeconds());
      DrawFpsOverlay(width, height);
    }
    SwapHackWindow();
    SceneFramePresented();
    ++drawn;
    WaitForHackWindow(options.DelayMicroseconds, waitMask);
  }
  CloseHackWindow();
  return 0;
}
