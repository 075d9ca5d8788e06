// The Wayland saver's EGL surfaces and buffers: one EGL display and one desktop-OpenGL
// context of 8-bit colour on the connection, shared by every surface, and each output
// surface's EGL window, sized by its buffer plan (PlanWaylandBuffer), its frame callback
// and its swap. A failure gives one line starting "quillomarent: "; nothing exits.
#pragma once
#include <cstdint>
#include <string>

#include "host/frame_loop.h"  // SceneViews

struct wl_display;
struct OutputSlot;

// The EGL display on `display` and the context (desktop OpenGL, an XRGB8888 or else
// ARGB8888 window config with a depth buffer). False with the line in *error.
bool OpenWaylandEgl(wl_display* display, std::string* error);
// Makes the context current on the output's surface, creating its EGL window and
// surface or resizing the window to a new plan first; the plan's scale, viewport and
// opaque region go with the next commit. Where the scene draws in *views. False with
// the line in *error when EGL refuses.
bool MakeSurfaceBufferCurrent(OutputSlot* o, SceneViews* views, std::string* error);
// Asks for the surface's next frame callback (at `now`, microseconds) and swaps: the
// surface shows step `step`. False with EGL's line in *error when the swap fails.
bool SwapSurfaceBuffer(OutputSlot* o, int64_t step, int64_t now, std::string* error);
// Destroys the surface's EGL surface (letting the context go first when current), its
// window and frame callback, and forgets its plan. Safe on a surface that never drew.
void DropSurfaceBuffer(OutputSlot* o);
// Releases the context and the EGL display. Safe when neither was made.
void CloseWaylandEgl();
