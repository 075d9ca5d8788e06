// The XScreenSaver hack's run: an X11 window (its own, XScreenSaver's or one named by
// id) drawn with GLX until SIGTERM, SIGINT, the window's end or the user's close.
#pragma once
#include "host/linux/linux_flags.h"

// Runs the hack with parsed options; the process start (StartSceneProcess) and
// WatchStopSignals have run, and the scene starts (StartLinuxScene: the flags, the seed
// with the window's id) once the window is open. Returns the exit code
// for EndProcess, which ends by a recorded stop signal instead: 0 after a stop, a close
// or a window destroyed during set-up, 1 with one line on stderr when a set-up step fails.
int RunX11Hack(const LinuxOptions& options);
