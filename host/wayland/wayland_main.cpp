#include "host/wayland/wayland_main.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/frame_loop.h"
#include "host/linux/linux_run.h"
#include "host/wayland/wayland_display.h"

namespace {
struct WaylandSaverModule {
  const LinuxOptions* Options = nullptr;  // the command line, for the scene's start
  bool SetUp = false;                     // the scene is started and set up in the context
  int ShownFd = -1;                       // --shown-fd until told; then -1
  std::vector<bool> Drawn;                // by surface index: it has presented a frame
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

// --shown-fd: one line once every surface there is has presented a frame, for the
// watcher, whose lock-after counts the time the saver has shown.
void NoteDrawn(int index) {
  if (Saver.ShownFd < 0) return;
  if (index >= int(Saver.Drawn.size())) Saver.Drawn.resize(size_t(index) + 1, false);
  Saver.Drawn[size_t(index)] = true;
  for (int i = 0; i < WaylandSurfaceCount(); ++i)
    if (i >= int(Saver.Drawn.size()) || !Saver.Drawn[size_t(i)]) return;
  // A watcher that has gone would end the saver by SIGPIPE: the write fails instead, and
  // there is nobody to tell.
  struct sigaction ignore = {}, earlier = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &earlier);
  [[maybe_unused]] const ssize_t told = write(Saver.ShownFd, "shown\n", 6);
  sigaction(SIGPIPE, &earlier, nullptr);
  close(Saver.ShownFd);
  Saver.ShownFd = -1;
}

bool Present(void*, int index, int64_t step, int64_t now) {
  if (!PresentWaylandSurface(index, step, now)) return false;
  NoteDrawn(index);
  return true;
}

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
  Saver.ShownFd = options.ShownFd;
  const FrameTarget outputs = {.Poll = Poll, .SurfaceCount = SurfaceCount, .Surface = Surface,
                               .MakeCurrent = MakeCurrent, .Present = Present, .Wait = Wait};
  const int code = RunLinuxFrameLoop(outputs, options);
  // Input and a stop signal end without a line; a failure or the surfaces' close with one.
  if (!WaylandEndLine().empty()) std::fprintf(stderr, "%s\n", WaylandEndLine().c_str());
  CloseWaylandDisplay();
  return code;
}
