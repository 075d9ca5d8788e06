// quillomarent: the scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "common/frame_heap.h"
#include "host/x11/fps_overlay.h"
#include "host/x11/hack_flags.h"
#include "host/x11/hack_window.h"
#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"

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
  InitPeriodFactors();  // process start: the first six draws, before anything else
  KeepHeapAcrossFrames();

  HackOptions options = DefaultHackOptions();
  std::string error;
  if (!ParseHackFlags(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ApplySettingFlags(options.Scene);
  CatchStopSignals();

  if (!OpenHackWindow(options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    CloseHackWindow();
    return 1;
  }
  // The saver window reseeds from the clock before the scene is built.
  if (options.Seeded) SeedRandom(options.Seed);
  else ReseedFromSeconds(uint32_t(std::time(nullptr)));
  int width = 0, height = 0;
  HackWindowSize(&width, &height);
  SetProjection(width, height);
  InitGlState();
  InitScene();

  int32_t drawn = 0;
  while (!Run.StopRequested) {
    const HackWindowEvents events = PollHackWindow();
    if (events.Closed || events.Gone) break;
    if (events.Resized) {
      HackWindowSize(&width, &height);
      SetProjection(width, height);
    }
    const bool holding = options.Frames != 0 && drawn >= options.Frames;
    if (holding) {
      // The last frame stays in the back buffer, which Mesa keeps across swaps: showing
      // it again repairs what an expose lost.
      if (events.Exposed) SwapHackWindow();
      WaitForHackWindow(-1, &Run.WaitMask);
      continue;
    }
    DrawFrame();
    if (options.ShowFps) {
      CountFpsFrame(MonotonicSeconds());
      DrawFpsOverlay(width, height);
    }
    SwapHackWindow();
    AdvanceFrameCounter();
    ++drawn;
    WaitForHackWindow(options.DelayMicroseconds, &Run.WaitMask);
  }
  CloseHackWindow();
  return 0;
}
