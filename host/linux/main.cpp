// quillomarent: the one Linux program of the scene. --wayland, or a Wayland session with
// no DISPLAY and no X11 flag, runs the Wayland saver on every output of the compositor;
// anything else runs the XScreenSaver hack. The only
// file that knows both hosts, so neither host includes the other.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/frame_heap.h"
#include "host/linux/linux_flags.h"
#include "host/linux/settings_file.h"
#include "host/linux/stop_signal.h"
#include "host/wayland/idle_watcher.h"
#include "host/wayland/wayland_main.h"
#include "host/x11/hack_main.h"
#include "scene/scene_session.h"

int main(int argc, char** argv) {
  StartSceneProcess();  // the first six draws, before anything else
  KeepHeapAcrossFrames();

  LinuxOptions options = DefaultLinuxOptions();
  std::string error;
  if (!ParseLinuxFlags(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (options.Info.Help || options.Info.Version) {
    return PrintInfo("quillomarent", options.Info.Help ? HackHelp() : VersionText("quillomarent"));
  }
  // The watcher and the Wayland saver: the settings file, then the command line over it.
  for (const std::string& warning : MergeSettingsFile(argc, argv, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                                                      std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), &options))
    std::fprintf(stderr, "%s\n", warning.c_str());
  // The watcher draws nothing itself: its saver is a child run with --wayland.
  if (options.IdleGiven && !options.TargetGiven) {
    if (!WatchStopSignals(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    EndProcess(RunIdleWatcher(options));
  }
  if (!ChooseLinuxTarget(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Before any display or GL step, so that every thread Mesa starts inherits the mask.
  if (!WatchStopSignals(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  EndProcess(options.Target == HackTarget::Wayland ? RunWaylandSaver(options) : RunX11Hack(options));
}
