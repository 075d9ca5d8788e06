// The XScreenSaver hack's run: an X11 window (its own, XScreenSaver's or one named by
// id) drawn with GLX until SIGTERM, SIGINT, the window's end or the user's close.
#pragma once
#include <signal.h>

#include "common/hack_flags.h"

// Runs the hack with parsed options; the process start (StartSceneProcess) and the
// settings (ApplySceneSettings) have run, and
// SIGTERM and SIGINT are blocked: the run ends once *stopRequested is set, and waits
// with `waitMask`, which lets them through. Returns the exit code: 0 after a stop or a
// close, 1 with one line on stderr when a step of the set-up fails.
int RunX11Hack(const HackOptions& options, const volatile sig_atomic_t* stopRequested, const sigset_t* waitMask);
