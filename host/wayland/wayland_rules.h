// The Wayland saver's decisions that need no connection: which EGL config it draws
// with, how large a buffer an output gets, and how a failed connection is told. Tested
// natively.
#pragma once
#include <cstdint>
#include <string>

#include "scene/scene_session.h"  // SceneViewport

// One EGL window config as eglGetConfigAttrib reports it.
struct EglConfigBits {
  int32_t Red, Green, Blue, Alpha;
};

// The config to draw with: the first of exactly 8/8/8 bits and no alpha (XRGB8888,
// which compositors' software paths copy fast), else the first of 8/8/8/8 (ARGB8888, to
// be shown with an opaque region); never one of 10 bits or more. -1 when there is none.
int ChooseEightBitConfig(const EglConfigBits* configs, int count);

// The most pixels one buffer may hold: 4096 x 4096 at 4 bytes is 64 MiB, and the
// driver keeps about three such (two colour buffers and a depth buffer). Mesa crashes on
// a buffer of 2 GiB or more.
constexpr int64_t MaxBufferPixels = int64_t(4096) * 4096;
// The largest scene box, in output pixels, as the X11 hack's viewport on Mesa
// (GL_MAX_VIEWPORT_DIMS): an output larger than this shows the box centred, black
// around it.
constexpr int32_t MaxSceneSide = 16384;

// How one surface's buffer is made.
struct BufferPlan {
  int32_t Width, Height;  // the buffer, pixels
  int32_t BufferScale;    // for wl_surface.set_buffer_scale
  bool Viewport;          // the buffer is stretched over the surface with wp_viewporter
  SceneViewport Scene;    // where the scene draws in the buffer (GL's origin, bottom-left)
};

// The buffer of a surface of width x height units on an output of `scale` (>= 1):
// - width * scale x height * scale pixels at buffer scale `scale` when that holds at
//   most MaxBufferPixels;
// - otherwise, with `viewporter`, that size divided by the least whole factor that fits
//   (no side past MaxSceneSide either),
//   stretched over the surface (buffer scale 1);
// - otherwise at the largest buffer scale below `scale` that fits;
// - otherwise (no viewporter, and even buffer scale 1 too large) the divided size as
//   with the viewporter, drawn whole and shown as it is, smaller than the surface: a
//   fullscreen window's compositor centres it, black around it. Never a buffer past
//   the bounds, which Mesa fails on.
// The scene's box is the output's pixels bounded to MaxSceneSide centred, mapped into
// the buffer. A size below 1 counts as 1, a scale below 1 as 1.
BufferPlan PlanWaylandBuffer(int32_t width, int32_t height, int32_t scale, bool viewporter);

// What the compositor told of the output under a surface, for its buffer.
struct OutputScale {
  int32_t Scale;                        // wl_output.scale, the whole scale (below 1: 1)
  int32_t Preferred120;                 // wp_fractional_scale_v1's preferred scale, in 120ths; 0: none came
  int32_t ModeWidth, ModeHeight;        // the current mode, turned as the surface is (0: unknown)
  int32_t LogicalWidth, LogicalHeight;  // xdg-output's logical size (0: unknown)
};

// The output's mode as its surfaces stand: the sides swapped when the output is turned
// a quarter (wl_output.transform 90 or 270, flipped or not: 1, 3, 5, 7).
void TurnedMode(int32_t modeWidth, int32_t modeHeight, int32_t transform, int32_t* width, int32_t* height);

// The device pixels a surface of width x height units (below 1: 1) covers on that
// output: each side times Preferred120 / 120, rounded half away from zero, where a
// preferred scale came; else the mode, where the surface is exactly the logical size
// (it covers the output, and the logical size is in the surface's units: GNOME's
// layout in device pixels at a whole scale gives a logical size that is the mode);
// else each side times the whole scale.
void DevicePixels(int32_t width, int32_t height, const OutputScale& output, int32_t* pixelWidth, int32_t* pixelHeight);

// The buffer of a surface of width x height units on that output. Where DevicePixels
// differs from width * Scale x height * Scale (a fractional scale: sway and KWin send
// wl_output.scale 2 at 1.5) and the viewporter is offered: exactly those pixels at
// buffer scale 1, stretched over the surface (Viewport), divided as PlanWaylandBuffer
// divides past the bounds. Otherwise PlanWaylandBuffer at the whole scale, so a whole
// scale draws as it always did.
BufferPlan PlanSurfaceBuffer(int32_t width, int32_t height, const OutputScale& output, bool viewporter);

// Where libwayland looks for the display `display` ($WAYLAND_DISPLAY, null or empty:
// "wayland-0"): an absolute name as it is, else under `runtimeDir` ($XDG_RUNTIME_DIR).
// Empty when a relative name has no runtime dir to go under.
std::string WaylandSocketPath(const char* display, const char* runtimeDir);

// The one line for a failed wl_display_connect: with no usable XDG_RUNTIME_DIR, that;
// otherwise the socket path tried and `reason` (the system's text for errno). Names are
// escaped; the line starts "quillomarent: ".
std::string ConnectFailureLine(const char* display, const char* runtimeDir, const std::string& reason);

// The one line for a connection to the compositor that broke, for the saver and the
// watcher alike: a protocol error names its code and the interface (null: unknown), then
// the library's own words for it when it logged any (escaped: they come from the
// compositor; trailing blanks and newlines cut); any other break is a lost connection.
std::string ConnectionLostLine(bool protocolError, uint32_t code, const char* interface, std::string libraryLine);
