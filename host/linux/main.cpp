// quillomarent: the one Linux program of the scene. --wayland runs the Wayland saver on
// every output of the compositor; anything else runs the XScreenSaver hack. The only
// file that knows both hosts, so neither host includes the other.
#include <cstdio>
#include <string>

#include "common/hack_flags.h"
#include "host/wayland/wayland_main.h"
#include "host/x11/hack_main.h"
#include "scene/scene_session.h"
#include "common/frame_heap.h"

int main(int argc, char** argv) {
  StartSceneProcess();  // the first six draws, before anything else
  KeepHeapAcrossFrames();

  HackOptions options = DefaultHackOptions();
  std::string error;
  if (!ParseHackFlags(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return options.Target == HackTarget::Wayland ? RunWaylandSaver(options) : RunX11Hack(options);
}
