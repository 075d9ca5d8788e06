// The scene as an XScreenSaver hack. The daemon starts it with --root and
// XSCREENSAVER_WINDOW, ends it with SIGTERM; the settings arrive as flags.
#include <cstdio>
#include <string>

#include "host/frame_loop.h"
#include "host/linux/linux_run.h"
#include "host/linux/stop_signal.h"
#include "host/x11/hack_main.h"
#include "host/x11/hack_window.h"

namespace {
// The hack's one surface as the frame loop sees it.
struct HackSurfaceModule {
  int64_t ShownStep = -1;  // the step the window shows; -1 after a resize or an expose
};
HackSurfaceModule Surface;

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
LoopSurface Seen(void*, int) {
  return LoopSurface{.Ready = true, .Waiting = false, .WaitingSince = 0, .ShownStep = Surface.ShownStep};
}

bool Current(void*, int, SceneViews* views) {
  *views = HackViews();
  return true;
}

bool Present(void*, int, int64_t step, int64_t) {
  SwapHackWindow();
  Surface.ShownStep = step;
  return true;
}

void Wait(void*, int64_t until) { WaitForHackWindow(until); }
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
  const SceneViewport view = HackViewport();
  StartLinuxScene(options, HackWindowId(), view.Width, view.Height);
  const FrameTarget window = {.Poll = Poll, .SurfaceCount = OneSurface, .Surface = Seen, .MakeCurrent = Current,
                              .Present = Present, .Wait = Wait};
  const int code = RunLinuxFrameLoop(window, options);
  CloseHackWindow();
  return code;
}
