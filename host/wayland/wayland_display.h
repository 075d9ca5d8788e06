// Where the Wayland saver draws: the connection to $WAYLAND_DISPLAY, one full-output
// surface per wl_output, as many as there are (a layer-shell overlay surface, or a
// fullscreen xdg_toplevel titled "Quillomarent" where the compositor has no layer
// shell), the input that ends the saver, and one desktop-OpenGL EGL context of 8-bit
// colour shared by every surface. Every step that can fail reports one line naming it;
// nothing here exits the process. The connection and its waits are here; the registry
// and outputs in wayland_outputs.h, input and dismissal in wayland_input.h, EGL in
// wayland_buffers.h.
#pragma once
#include <cstdint>
#include <string>

#include "host/frame_loop.h"  // LoopSurface, SceneViews

// Connects to $WAYLAND_DISPLAY (the library's own log kept off stderr), binds the
// compositor, the shell, the seats, the outputs and their logical places, and makes the
// EGL display and context (desktop OpenGL, an XRGB8888 or else ARGB8888 window config
// with a depth buffer). A compositor that does not answer within a few seconds fails.
// False, with one line in *error naming the failed step or the socket and the system's
// reason; call CloseWaylandDisplay afterwards either way.
bool OpenWaylandDisplay(std::string* error);
// Reads what already came without waiting, and handles it. False ends the run with
// *code: 0 after the user's input or, in the xdg fallback, once the keyboard's focus
// and the activation the saver had have both gone to another window; 0 with WaylandEndLine
// when the compositor closed every surface; 1 with it when the connection is lost.
bool PollWaylandDisplay(int* code);
// Flushes the requests, then waits until an event arrives, a stop signal is recorded or
// the monotonic clock reaches `until` (microseconds, as MonotonicMicroseconds; negative:
// no time limit). Reads what came.
void WaitWaylandDisplay(int64_t until);
// The surfaces: one per output, their number changing as outputs come and go.
int WaylandSurfaceCount();
// Surface `index` as the frame loop sees it: ready once configured with no frame
// callback outstanding; ShownStep -1 when new, resized or rescaled since it last drew.
LoopSurface WaylandSurfaceState(int index);
// Makes the context current on the surface, creating its EGL surface or resizing it
// first. Its buffer is the output's pixels, or fewer scaled up by the compositor on a
// huge output (the scene then in a bounded box, centred); where it draws in *views.
// False, with the line in WaylandEndLine, when EGL refuses.
bool MakeWaylandSurfaceCurrent(int index, SceneViews* views);
// Asks for the surface's next frame callback (at `now`, microseconds) and shows the
// back buffer, which holds step `step`. False, with the line in WaylandEndLine, when EGL
// refuses.
bool PresentWaylandSurface(int index, int64_t step, int64_t now);
// The one line for the last failure, a lost connection or the surfaces' close.
const std::string& WaylandEndLine();
// Releases the context, every surface, the input devices and the connection. Safe after
// any failure and after the connection is lost.
void CloseWaylandDisplay();
