// quillomarent: the scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "common/frame_heap.h"
#include "host/x11/fps_overlay.h"
#include "host/x11/hack_flags.h"
#include "host/x11/hack_window.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
struct HackModule {
  volatile sig_atomic_t StopRequested = 0;  // SIGTERM or SIGINT has arrived
  sigset_t WaitMask;                        // the signal mask while waiting: stop signals let through
};
HackModule Run;

void OnStopSignal(int) { Run.StopRequested = 1; }

// The stop signals stay blocked except while the loop waits, so one that arrives during a
// frame is taken at the next wait, at once, and never lost between a check and a wait.
// Blocked before GL starts Mesa's threads, which inherit the mask.
void CatchStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, &Run.WaitMask);
  sigdelset(&Run.WaitMask, SIGTERM);
  sigdelset(&Run.WaitMask, SIGINT);
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

double MonotonicSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + now.tv_nsec * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  KeepHeapAcrossFrames();

  HackOptions options = DefaultHackOptions();
  std::string error;
  if (!ParseHackFlags(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (options.ShowHelp || options.ShowVersion) {
    return PrintInfo("quillomarent", options.ShowHelp ? HackHelp() : VersionText("quillomarent"));
  }
  // As the saver starts: a load that finds no key, then the flags in its place (a
  // MainColour of 255 or above keeps the default's colour).
  ApplySceneSettings(DefaultSettings);
  ApplySceneSettings(SettingsFromFlags(options.Scene));
  CatchStopSignals();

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
  while (!Run.StopRequested) {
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
      WaitForHackWindow(-1, &Run.WaitMask);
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
    WaitForHackWindow(options.DelayMicroseconds, &Run.WaitMask);
  }
  CloseHackWindow();
  return 0;
}
