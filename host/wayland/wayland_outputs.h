// The Wayland saver's registry and outputs: the globals it binds, one slot per
// wl_output with its place, mode and scale, and the shell surface that covers it (a
// layer-shell overlay, or a fullscreen xdg_toplevel titled "Quillomarent" where the
// compositor has no layer shell). Seats go to the input (wayland_input.h), buffers are
// drawn by wayland_buffers.h.
#pragma once
#include <EGL/egl.h>

#include <cstdint>

#include "host/wayland/wayland_rules.h"  // BufferPlan

struct wl_display;
struct wl_compositor;
struct wl_output;
struct wl_surface;
struct wl_callback;
struct wl_egl_window;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

// One output and the surface that covers it.
struct OutputSlot {
  uint32_t GlobalName;              // its wl_output's name in the registry
  wl_output* Output;                // the bound output
  zxdg_output_v1* XdgOutput;        // its logical description, where offered
  bool Placed;                      // X, Y came from xdg-output: the compositor's real layout
  int32_t X, Y;                     // its logical place in the compositor's space
  int32_t ModeWidth, ModeHeight;    // its current mode in pixels, as the output stands
  int32_t Transform;                // wl_output.transform: 90 or 270 turn the mode's sides
  int32_t LogicalWidth, LogicalHeight;  // its size in the compositor's space, from xdg-output; 0 before
  bool Redescribed;                 // mode, transform or logical size changed before the coming done
  int32_t PendingScale;             // wl_output.scale as sent, applied at done
  int32_t Scale;                    // the whole scale the compositor asks, >= 1
  bool Described;                   // the first done has come: the surface may be made
  wl_surface* Surface;              // the saver's surface on it; null when none
  zwlr_layer_surface_v1* Layer;     // its layer-surface role, with the layer shell
  xdg_surface* XdgSurface;          // its xdg roles, without the layer shell
  xdg_toplevel* Toplevel;
  bool Activated;                   // the toplevel's last configure carried `activated`
  wp_viewport* Viewport;            // its viewport, with wp_viewporter; null without
  wp_fractional_scale_v1* Fractional;  // its preferred scale, where offered; null without
  int32_t Preferred120;             // that preferred scale in 120ths; 0 before one came
  bool Closed;                      // the compositor closed the surface: none is made again
  bool Configured;                  // a configure has been acknowledged
  int32_t Width, Height;            // its size in surface units from the last configure
  wl_egl_window* Window;            // the EGL window of the surface; null until it draws
  EGLSurface EglSurface;            // EGL_NO_SURFACE until it draws
  BufferPlan Plan;                  // the buffer Window was made or last resized to
  int32_t PlannedWidth, PlannedHeight;  // the surface size Plan was made for, 0 before
  wl_callback* Frame;               // the outstanding frame callback; null when none
  int64_t FrameAskedAt;             // when Frame was asked for, microseconds
  bool NeedsDraw;                   // new, resized or rescaled since it last drew
  int64_t ShownStep;                // the step it last presented
};

// The single globals bound, each null until offered (the compositor at version 3 or
// later only).
struct WaylandGlobals {
  wl_compositor* Compositor;          // surfaces and regions
  zwlr_layer_shell_v1* LayerShell;    // the overlay layer
  xdg_wm_base* WmBase;                // the fallback shell
  zxdg_output_manager_v1* OutputManager;  // the outputs' logical places
  wp_viewporter* Viewporter;          // buffers smaller than their surface
  wp_fractional_scale_manager_v1* FractionalScale;  // the surfaces' preferred fractional scales
};

// Listens to the registry of `display`: every global of the table is bound as it is
// announced (at once, or later, as outputs and seats come), and an output or seat that
// goes is released. Outputs get their surface once described.
void ListenToWaylandRegistry(wl_display* display);
// What is bound so far.
const WaylandGlobals& WaylandBound();
// What the output under `o`'s surface tells of its scale, for PlanSurfaceBuffer.
OutputScale ScaleOfOutput(const OutputSlot& o);
// The outputs in the order announced; an index is valid until the next dispatch.
int WaylandOutputCount();
OutputSlot* WaylandOutput(int index);
// The output whose surface is `surface`; null for none (and for null).
OutputSlot* OutputOfSurface(wl_surface* surface);
// The compositor closed a surface and none is left.
bool WaylandSurfacesClosed();
// In the xdg fallback: some toplevel of the saver is activated now; one was, once.
bool WaylandToplevelActive();
bool WaylandToplevelWasActive();
// Releases every output and its surface (buffer included).
void ReleaseWaylandOutputs();
// Releases the single globals and the registry.
void ReleaseWaylandGlobals();
