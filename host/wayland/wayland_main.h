// The Wayland saver's run: the scene on every output of $WAYLAND_DISPLAY, one frame for
// all of them, until the user's input, SIGTERM or SIGINT, the compositor's close of its
// surfaces or the loss of the connection.
#pragma once
#include <signal.h>

#include "common/hack_flags.h"

// Runs the saver with parsed options; the process start (StartSceneProcess) and the
// settings (ApplySceneSettings) have run, and
// SIGTERM and SIGINT are blocked: the run ends with 0 once *stopRequested is set, and
// waits with `waitMask`, which lets them through. Returns the exit code: 0 after input, a stop signal or the surfaces' close (that one
// with a line on stderr), 1 with one line on stderr when a set-up step fails or the
// connection is lost.
int RunWaylandSaver(const HackOptions& options, const volatile sig_atomic_t* stopRequested, const sigset_t* waitMask);
