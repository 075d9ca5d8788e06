// quillomarent: the scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <time.h>

#include <cstdio>
#include <string>

#include "common/frame_heap.h"
#include "host/x11/fps_overlay.h"
#include "host/x11/hack_flags.h"
#include "host/x11/hack_window.h"
#include "host/x11/stop_signal.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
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
  EndHackProcess(0);
}
