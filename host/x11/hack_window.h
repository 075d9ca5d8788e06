// Where the hack draws: the X display, the target window (its own, XScreenSaver's, the
// root window or one named by id) and the GLX context made current on it. Every step
// that can fail reports one line naming it; nothing here exits the process except a
// lost connection to the X server (exit 1, one line).
#pragma once
#include <signal.h>

#include <cstdint>
#include <string>

#include "common/hack_flags.h"

// What the events since the last call brought.
struct HackWindowEvents {
  bool Resized;  // the window has a new size (HackWindowSize gives it)
  bool Exposed;  // part of the window must be drawn again
  bool Closed;   // the user ended it: Escape, q or the window manager's close (own window)
  bool Gone;     // the window was destroyed, or an X error says it no longer exists
};

// Opens the display (--display, else $DISPLAY), picks the target window from the options (--root: the window in
// $XSCREENSAVER_WINDOW, else the screen's root), finds the double-buffered GLX config of
// the window's own visual and makes a context current on it. False, with one line in
// *error naming the failed step, when any step fails; call CloseHackWindow afterwards.
bool OpenHackWindow(const HackOptions& options, std::string* error);
// The target window's size in pixels, as last seen.
void HackWindowSize(int* width, int* height);
// The target window's X id (29 bits), once OpenHackWindow has succeeded.
uint32_t HackWindowId();
// Handles every event already sent; never waits.
HackWindowEvents PollHackWindow();
// Waits until an event is sent, `microseconds` pass (negative: no time limit) or a
// signal unblocked by `mask` arrives, whichever comes first.
void WaitForHackWindow(int64_t microseconds, const sigset_t* mask);
// Shows the back buffer. An error it causes on a vanished window shows in the next poll.
void SwapHackWindow();
// Releases the context, the hack's own window and the display. Safe after any failure
// and after the window has vanished.
void CloseHackWindow();
