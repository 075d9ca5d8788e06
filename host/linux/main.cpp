// quillomarent: the one Linux program of the scene. --wayland runs the Wayland saver on
// every output of the compositor; anything else runs the XScreenSaver hack. The only
// file that knows both hosts, so neither host includes the other.
#include <signal.h>

#include <cstdio>
#include <string>

#include "common/hack_flags.h"
#include "host/wayland/wayland_main.h"
#include "host/x11/hack_main.h"
#include "scene/scene_session.h"
#include "settings/settings.h"
#include "common/frame_heap.h"

namespace {
struct EntryModule {
  volatile sig_atomic_t StopRequested = 0;  // SIGTERM or SIGINT has arrived
  sigset_t WaitMask;                        // the signal mask while waiting: stop signals let through
};
EntryModule Entry;

void OnStopSignal(int) { Entry.StopRequested = 1; }

// The stop signals stay blocked except while a host waits, so one that arrives during a
// frame is taken at the next wait, at once, and never lost between a check and a wait.
// Blocked before GL starts Mesa's threads, which inherit the mask.
void CatchStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, &Entry.WaitMask);
  sigdelset(&Entry.WaitMask, SIGTERM);
  sigdelset(&Entry.WaitMask, SIGINT);
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();  // the first six draws, before anything else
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
  return options.Target == HackTarget::Wayland ? RunWaylandSaver(options, &Entry.StopRequested, &Entry.WaitMask)
                                               : RunX11Hack(options, &Entry.StopRequested, &Entry.WaitMask);
}
