// Where the Wayland saver draws: the connection to $WAYLAND_DISPLAY, one full-output
// surface per wl_output (a layer-shell overlay surface, or a fullscreen xdg_toplevel
// titled "Quillomarent" where the compositor has no layer shell), the input that ends
// the saver, and one desktop-OpenGL EGL context shared by every surface. Every step
// that can fail reports one line naming it; nothing here exits the process.
#pragma once
#include <signal.h>

#include <cstdint>
#include <string>

#include "host/frame_pacing.h"

// Outputs beyond this many get no surface.
constexpr int MaxWaylandSurfaces = 16;

// What the events since the last call brought.
struct WaylandEvents {
  bool Ended;      // a key press, a button, a touch or a pointer move of 5 pixels or more
  bool Lost;       // the connection is gone or broken (WaylandEndLine says how): exit 1
  bool AllClosed;  // the compositor closed the saver's surfaces and none is left: exit 0
};

// Connects to $WAYLAND_DISPLAY, binds the compositor, the shell, the seats and the
// outputs, and makes the EGL display and context (eglBindAPI(EGL_OPENGL_API), a
// double-buffered window config with a depth buffer). False, with one line in *error
// naming the failed step; call CloseWaylandDisplay afterwards either way.
bool OpenWaylandDisplay(std::string* error);
// Handles every event already read; never waits. A surface is made for each output
// whose description is complete, and dropped when its output goes.
WaylandEvents DispatchWaylandDisplay();
// Flushes the requests, then waits until an event arrives, `microseconds` pass
// (negative: no time limit) or a signal unblocked by `mask` arrives. Reads what came.
void WaitWaylandDisplay(int64_t microseconds, const sigset_t* mask);
// Each slot's pacing state at `now` (empty slots: neither ready nor waiting).
void PaceWaylandSurfaces(PacedSurface paced[MaxWaylandSurfaces]);
// Whether the slot's surface has never shown the current frame at its current size (new,
// resized or rescaled since it last drew).
bool WaylandSurfaceNeedsDraw(int slot);
// Makes the context current on the slot's surface, creating its EGL surface or
// resizing it to the output's scale first; its size in pixels in *width, *height.
// False, with the line in WaylandEndLine, when EGL refuses.
bool MakeWaylandSurfaceCurrent(int slot, int32_t* width, int32_t* height);
// Asks for the slot's next frame callback (at `now`, microseconds) and shows the back
// buffer. False, with the line in WaylandEndLine, when EGL refuses.
bool PresentWaylandSurface(int slot, int64_t now);
// The one line for the last failure, a lost connection or the surfaces' close.
const std::string& WaylandEndLine();
// Releases the context, every surface, the input devices and the connection. Safe after
// any failure and after the connection is lost.
void CloseWaylandDisplay();
