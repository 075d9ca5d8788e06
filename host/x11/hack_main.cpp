// quillomarent: the scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <time.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "host/x11/fps_overlay.h"
#include "host/x11/hack_flags.h"
#include "host/x11/hack_window.h"
#include "host/x11/stop_signal.h"
#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"
#include "tools/frame_heap.h"

namespace {
// A drawable size, once per size: the projection of the part drawn, then where it lies.
void FitScene() {
  const ViewportBox view = HackViewport();
  SetProjection(view.Width, view.Height);
  UseHackViewport(view);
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
  if (!WatchStopSignals(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  const HackWindowOpen opened = OpenHackWindow(options, &error);
  if (opened != HackWindowOpen::Ready) {
    if (opened == HackWindowOpen::Failed) std::fprintf(stderr, "%s\n", error.c_str());
    CloseHackWindow();
    EndHackProcess(opened == HackWindowOpen::Failed ? 1 : 0);
  }
  // The saver window reseeds from the clock before the scene is built.
  if (options.Seeded) SeedRandom(options.Seed);
  else ReseedFromSeconds(uint32_t(std::time(nullptr)));
  FitScene();
  InitGlState();
  InitScene();
  StopSignalsToLoop();

  int32_t drawn = 0;
  while (StopSignalReceived() == 0) {
    const HackWindowEvents events = PollHackWindow();
    if (events.Closed || events.Gone) break;
    if (events.Resized) FitScene();
    const bool holding = options.Frames != 0 && drawn >= options.Frames;
    if (holding) {
      // The last frame stays in the back buffer, which Mesa keeps across swaps: showing
      // it again repairs what an expose lost.
      if (events.Exposed) SwapHackWindow();
      WaitForHackWindow(-1, StopSignalWakeFd());
      continue;
    }
    DrawFrame();
    if (options.ShowFps) {
      CountFpsFrame(MonotonicSeconds());
      const ViewportBox view = HackViewport();
      DrawFpsOverlay(view.Width, view.Height);
    }
    SwapHackWindow();
    AdvanceFrameCounter();
    ++drawn;
    WaitForHackWindow(options.DelayMicroseconds, StopSignalWakeFd());
  }
  CloseHackWindow();
  EndHackProcess(0);
}
