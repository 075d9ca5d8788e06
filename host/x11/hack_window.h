// Where the hack draws: the X display, the target window (its own, XScreenSaver's, the
// root window or one named by id) and the GLX context made current on it. Every step
// that can fail reports one line naming it; nothing here exits the process except a
// lost connection to the X server (exit 1, one line).
#pragma once
#include <cstdint>
#include <string>

#include "host/linux/linux_flags.h"
#include "host/viewport_bound.h"

// What the events since the last call brought.
struct HackWindowEvents {
  bool Resized;  // the window has a new size (HackWindowSize gives it)
  bool Exposed;  // part of the window must be drawn again
  bool Closed;   // the user ended it: Escape, q or the window manager's close (own window)
  bool Gone;     // the window was destroyed, or an X error says it no longer exists
  bool Stopping; // Gone, and the window was the daemon's: its stop signal follows
};

enum class HackWindowOpen {
  Ready,     // the context is current on the target window
  Failed,    // a step failed; *error names it
  Vanished,  // a given window destroyed during set-up, which ends the run
             // (AbsentWindowMeaning); *error is empty
  Stopping,  // the daemon's window is gone, before or during set-up: its stop signal
             // follows (AbsentWindowMeaning); *error is empty
};

// Opens the display (--display, else $DISPLAY), picks the target window from the
// options (--root: the window in $XSCREENSAVER_WINDOW, else the screen's root), finds
// the double-buffered GLX config of the window's own visual and makes a context current
// on it. Its own window (--window) carries WM_CLASS "quillomarent", "Quillomarent",
// WM_CLIENT_MACHINE, _NET_WM_PID, WM_NORMAL_HINTS with its size and WM_COMMAND with the
// process's arguments (none when /proc/self/cmdline cannot be read).
// Call CloseHackWindow afterwards whatever the result.
HackWindowOpen OpenHackWindow(const LinuxOptions& options, std::string* error);
// The target window's size in pixels, as last seen.
void HackWindowSize(int* width, int* height);
// Where the scene is drawn in the target window: all of it, or where the window is larger
// than GL_MAX_VIEWPORT_DIMS the largest viewport the driver allows, centred. GL draws in
// a child window placed over that box and the rest of the target is kept black; only
// the root window, which gets no child, is drawn on directly.
SceneViewport HackViewport();
// Where the session draws in the GL drawable: in the child, all of the child (HackViewport's
// size); on the root window of a display of one screen that spans several monitors
// (Xinerama or RandR), one view per monitor, each bounded as HackViewport bounds the
// window; on any other root window, HackViewport's box inside the whole window.
SceneViews HackViews();
// The target window's X id (29 bits), once OpenHackWindow has succeeded.
uint32_t HackWindowId();
// Handles every event already sent; never waits.
HackWindowEvents PollHackWindow();
// Waits until an event is sent, a stop signal is recorded or the monotonic clock reaches
// `until` (microseconds, as MonotonicMicroseconds; negative: no time limit), whichever
// comes first.
void WaitForHackWindow(int64_t until);
// Shows the back buffer. An error it causes on a vanished window shows in the next poll.
void SwapHackWindow();
// Releases the context, the hack's own window and the display. Safe after any failure
// and after the window has vanished.
void CloseHackWindow();
