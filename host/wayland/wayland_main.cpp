#include "host/wayland/wayland_main.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/frame_loop.h"
#include "host/linux/linux_run.h"
#include "host/wayland/wayland_display.h"

namespace {
struct WaylandSaverModule {
  const LinuxOptions* Options = nullptr;  // the command line, for the scene's start
  bool SetUp = false;                     // the scene is started and set up in the context
};
WaylandSaverModule Saver;

bool Poll(void*, int* code) { return PollWaylandDisplay(code); }
int SurfaceCount(void*) { return WaylandSurfaceCount(); }
LoopSurface Surface(void*, int index) { return WaylandSurfaceState(index); }

// The scene starts on the first surface that ever draws: one context for them all. The
// process id keeps two savers started in the same second apart.
bool MakeCurrent(void*, int index, SceneViews* views) {
  if (!MakeWaylandSurfaceCurrent(index, views)) return false;
  if (!Saver.SetUp) {
    StartLinuxScene(*Saver.Options, uint32_t(getpid()), views->Width, views->Height);
    Saver.SetUp = true;
  }
  return true;
}

bool Present(void*, int index, int64_t step, int64_t now) { return PresentWaylandSurface(index, step, now); }

void Wait(void*, int64_t until) { WaitWaylandDisplay(until); }
}  // namespace

int RunWaylandSaver(const LinuxOptions& options) {
  std::string error;
  if (!OpenWaylandDisplay(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    CloseWaylandDisplay();
    return 1;
  }
  Saver.Options = &options;
  const FrameTarget outputs = {.Poll = Poll, .SurfaceCount = SurfaceCount, .Surface = Surface,
                               .MakeCurrent = MakeCurrent, .Present = Present, .Wait = Wait};
  const int code = RunLinuxFrameLoop(outputs, options);
  // Input and a stop signal end without a line; a failure or the surfaces' close with one.
  if (!WaylandEndLine().empty()) std::fprintf(stderr, "%s\n", WaylandEndLine().c_str());
  CloseWaylandDisplay();
  return code;
}
