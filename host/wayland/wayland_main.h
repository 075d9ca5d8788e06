// The Wayland saver's run: the scene on every output of $WAYLAND_DISPLAY, one frame for
// all of them, until the user's input, SIGTERM or SIGINT, the compositor's close of its
// surfaces or the loss of the connection.
#pragma once
#include "host/linux/linux_flags.h"

// Runs the saver with parsed options on the frame loop; the process start
// (StartSceneProcess) and WatchStopSignals have run, and the scene starts
// (StartLinuxScene: the flags, the seed with the process id) on the first surface that
// draws, in the one context. With --shown-fd, the line "shown" goes to that descriptor,
// which is then closed, once every surface there is has presented a frame. Returns the
// exit code for
// EndProcess, which ends by a recorded stop signal instead: 0 after input, a stop signal
// or the surfaces' close (that one with a line on stderr), 1 with one line on stderr when
// a set-up step fails or the connection is lost.
int RunWaylandSaver(const LinuxOptions& options);
