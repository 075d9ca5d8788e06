#include "host/wayland/wayland_display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cursor_rule.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {
// One output and the surface that covers it.
struct OutputSlot {
  bool Used;                        // the slot holds an output
  uint32_t GlobalName;              // its wl_output's name in the registry
  wl_output* Output;                // the bound output
  int32_t X, Y;                     // its place in the compositor's space (geometry)
  int32_t ModeWidth, ModeHeight;    // its current mode in pixels
  int32_t PendingScale;             // wl_output.scale as sent, applied at done
  int32_t Scale;                    // the scale the surface's buffer is drawn at, >= 1
  bool Described;                   // the first done has come: the surface may be made
  wl_surface* Surface;              // the saver's surface on it; null when none
  zwlr_layer_surface_v1* Layer;     // its layer-surface role, with the layer shell
  xdg_surface* XdgSurface;          // its xdg roles, without the layer shell
  xdg_toplevel* Toplevel;
  bool Closed;                      // the compositor closed the surface: none is made again
  bool Configured;                  // a configure has been acknowledged
  int32_t Width, Height;            // its size in surface units from the last configure
  wl_egl_window* Window;            // the EGL window of the surface; null until it draws
  EGLSurface EglSurface;            // EGL_NO_SURFACE until it draws
  int32_t PixelWidth, PixelHeight;  // the size Window was made or last resized to
  int32_t BufferScale;              // the scale set on the surface with that size
  wl_callback* Frame;               // the outstanding frame callback; null when none
  int64_t FrameAskedAt;             // when Frame was asked for, microseconds
  bool NeedsDraw;                   // new, resized or rescaled since it last drew
};

// One seat and the devices of it that the saver listens to.
struct SeatSlot {
  wl_seat* Seat;          // null: free slot
  uint32_t GlobalName;    // its name in the registry
  wl_keyboard* Keyboard;  // present while the seat has the capability
  wl_pointer* Pointer;
  wl_touch* Touch;
};

constexpr int MaxSeats = 4;

struct WaylandModule {
  wl_display* Display = nullptr;                 // the connection; null until connected
  wl_registry* Registry = nullptr;               // the globals
  wl_compositor* Compositor = nullptr;           // surfaces and regions
  zwlr_layer_shell_v1* LayerShell = nullptr;     // the overlay layer, when offered
  xdg_wm_base* WmBase = nullptr;                 // the fallback shell, when offered
  OutputSlot Outputs[MaxWaylandSurfaces] = {};   // one per output, first come first placed
  SeatSlot Seats[MaxSeats] = {};                 // the seats' input devices
  EGLDisplay Egl = EGL_NO_DISPLAY;               // EGL on the connection
  EGLConfig Config = nullptr;                    // the window config of every surface
  EGLContext Context = EGL_NO_CONTEXT;           // the one context of every surface
  bool HasReference = false;                     // the pointer has entered once
  int32_t ReferenceX = 0, ReferenceY = 0;        // where, in the compositor's space
  int32_t PointerX = 0, PointerY = 0;            // the focused surface's output origin
  bool Ended = false;                            // the user's input ends the saver
  bool Lost = false;                             // the connection is unusable
  bool AnyClosed = false;                        // the compositor closed a surface
  std::string EndLine;                           // the one line of a failure or close
};
WaylandModule Wl;

bool Fail(std::string* error, const std::string& step) {
  *error = "quillomarent: " + step;
  return false;
}

void NoteLost() {
  if (Wl.Lost) return;
  Wl.Lost = true;
  const int code = wl_display_get_error(Wl.Display);
  if (code == EPROTO) {
    const wl_interface* where = nullptr;
    uint32_t id = 0;
    const uint32_t error = wl_display_get_protocol_error(Wl.Display, &where, &id);
    char line[200];
    std::snprintf(line, sizeof line, "quillomarent: the compositor refused a request: protocol error %u on %s", error,
                  where != nullptr ? where->name : "an unknown object");
    Wl.EndLine = line;
  } else {
    Wl.EndLine = "quillomarent: lost the connection to the Wayland compositor";
  }
}

OutputSlot* SlotOfSurface(wl_surface* surface) {
  for (OutputSlot& o : Wl.Outputs)
    if (o.Used && o.Surface == surface && surface != nullptr) return &o;
  return nullptr;
}

// ---- the surface of one output ----

void DropSurface(OutputSlot* o) {
  if (o->EglSurface != EGL_NO_SURFACE) {
    if (eglGetCurrentSurface(EGL_DRAW) == o->EglSurface) eglMakeCurrent(Wl.Egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(Wl.Egl, o->EglSurface);
  }
  o->EglSurface = EGL_NO_SURFACE;
  if (o->Window != nullptr) wl_egl_window_destroy(o->Window);
  o->Window = nullptr;
  if (o->Frame != nullptr) wl_callback_destroy(o->Frame);
  o->Frame = nullptr;
  if (o->Layer != nullptr) zwlr_layer_surface_v1_destroy(o->Layer);
  o->Layer = nullptr;
  if (o->Toplevel != nullptr) xdg_toplevel_destroy(o->Toplevel);
  o->Toplevel = nullptr;
  if (o->XdgSurface != nullptr) xdg_surface_destroy(o->XdgSurface);
  o->XdgSurface = nullptr;
  if (o->Surface != nullptr) wl_surface_destroy(o->Surface);
  o->Surface = nullptr;
  o->Configured = false;
}

void Configured(OutputSlot* o, int32_t width, int32_t height) {
  // A fullscreen toplevel may be left to choose its size: the output's, in surface units.
  if (width <= 0) width = o->ModeWidth / o->Scale;
  if (height <= 0) height = o->ModeHeight / o->Scale;
  if (width <= 0 || height <= 0) return;
  if (!o->Configured || width != o->Width || height != o->Height) o->NeedsDraw = true;
  o->Width = width;
  o->Height = height;
  o->Configured = true;
}

void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  Configured(static_cast<OutputSlot*>(data), int32_t(width), int32_t(height));
}

// Sent for an output that is disabled or goes away; the saver goes on on the others.
void OnLayerClosed(void* data, zwlr_layer_surface_v1*) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  DropSurface(o);
  o->Closed = true;
  Wl.AnyClosed = true;
}

const zwlr_layer_surface_v1_listener LayerListener = {OnLayerConfigure, OnLayerClosed};

void OnXdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  OutputSlot* o = static_cast<OutputSlot*>(data);
  Configured(o, o->Width, o->Height);
}
const xdg_surface_listener XdgSurfaceListener = {OnXdgSurfaceConfigure};

// The size comes with the xdg_surface.configure that follows; zero leaves it to us.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  if (!o->Configured) {
    o->Width = width;
    o->Height = height;
  } else if (width > 0 && height > 0 && (width != o->Width || height != o->Height)) {
    o->Width = width;
    o->Height = height;
    o->NeedsDraw = true;
  }
}
void OnToplevelClose(void* data, xdg_toplevel*) { OnLayerClosed(data, nullptr); }
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                OnToplevelCapabilities};

void OnWmPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {OnWmPing};

// Covers the output: the overlay layer anchored to all four edges, ignoring other
// surfaces' zones, with every key; or the fallback fullscreen toplevel on that output.
void MakeSurface(OutputSlot* o) {
  o->Surface = wl_compositor_create_surface(Wl.Compositor);
  if (o->Surface == nullptr) return;
  if (Wl.LayerShell != nullptr) {
    o->Layer = zwlr_layer_shell_v1_get_layer_surface(Wl.LayerShell, o->Surface, o->Output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "quillomarent");
    zwlr_layer_surface_v1_add_listener(o->Layer, &LayerListener, o);
    zwlr_layer_surface_v1_set_size(o->Layer, 0, 0);
    zwlr_layer_surface_v1_set_anchor(o->Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(o->Layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(o->Layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  } else {
    o->XdgSurface = xdg_wm_base_get_xdg_surface(Wl.WmBase, o->Surface);
    xdg_surface_add_listener(o->XdgSurface, &XdgSurfaceListener, o);
    o->Toplevel = xdg_surface_get_toplevel(o->XdgSurface);
    xdg_toplevel_add_listener(o->Toplevel, &ToplevelListener, o);
    xdg_toplevel_set_title(o->Toplevel, "Quillomarent");
    xdg_toplevel_set_app_id(o->Toplevel, "quillomarent");
    xdg_toplevel_set_fullscreen(o->Toplevel, o->Output);
  }
  // The first commit carries no buffer: the compositor answers with the size.
  wl_surface_commit(o->Surface);
}

// ---- outputs ----

void OnOutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  o->X = x;
  o->Y = y;
}
void OnOutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  o->ModeWidth = width;
  o->ModeHeight = height;
}
void OnOutputScale(void* data, wl_output*, int32_t factor) { static_cast<OutputSlot*>(data)->PendingScale = factor; }
void OnOutputDone(void* data, wl_output*) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  const int32_t scale = o->PendingScale >= 1 ? o->PendingScale : 1;
  if (scale != o->Scale) o->NeedsDraw = true;
  o->Scale = scale;
  if (!o->Described) {
    o->Described = true;
    MakeSurface(o);
  }
}
void OnOutputName(void*, wl_output*, const char*) {}
void OnOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener OutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone, OnOutputScale,
                                           OnOutputName, OnOutputDescription};

void AddOutput(uint32_t name, uint32_t version) {
  for (OutputSlot& o : Wl.Outputs) {
    if (o.Used) continue;
    o = OutputSlot();
    o.Used = true;
    o.GlobalName = name;
    o.Scale = 1;
    o.PendingScale = 1;
    o.EglSurface = EGL_NO_SURFACE;
    // Version 2 brings scale and done; before it an output is complete at once.
    o.Output = static_cast<wl_output*>(wl_registry_bind(Wl.Registry, name, &wl_output_interface, version < 3 ? version : 3));
    wl_output_add_listener(o.Output, &OutputListener, &o);
    if (version < 2) OnOutputDone(&o, o.Output);
    return;
  }
}

void RemoveOutput(OutputSlot* o) {
  DropSurface(o);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(o->Output)) >= 3) wl_output_release(o->Output);
  else wl_output_destroy(o->Output);
  *o = OutputSlot();
}

// ---- input: anything but a small pointer move ends the saver ----

void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }  // keys are never read as text
void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Wl.Ended = true;
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener KeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave, OnKey, OnModifiers, OnRepeatInfo};

// Positions in the compositor's space, whole units, so a move from one output's
// surface to the next is measured as one move.
void PointerAt(wl_fixed_t sx, wl_fixed_t sy) {
  const int32_t x = Wl.PointerX + wl_fixed_to_int(sx), y = Wl.PointerY + wl_fixed_to_int(sy);
  if (!Wl.HasReference) {
    Wl.HasReference = true;
    Wl.ReferenceX = x;
    Wl.ReferenceY = y;
    return;
  }
  if (CursorMovedFar(x, y, Wl.ReferenceX, Wl.ReferenceY)) Wl.Ended = true;
}
void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the saver
  const OutputSlot* o = SlotOfSurface(surface);
  Wl.PointerX = o != nullptr ? o->X : 0;
  Wl.PointerY = o != nullptr ? o->Y : 0;
  PointerAt(sx, sy);
}
void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) { PointerAt(sx, sy); }
void OnPointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) Wl.Ended = true;
}
void OnPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void OnPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener PointerListener = {OnPointerEnter,      OnPointerLeave,    OnPointerMotion,
                                             OnPointerButton,     OnPointerAxis,     OnPointerFrame,
                                             OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete,
                                             OnPointerAxisValue120};

void OnTouchDown(void*, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) { Wl.Ended = true; }
void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchFrame(void*, wl_touch*) {}
void OnTouchCancel(void*, wl_touch*) {}
void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}
const wl_touch_listener TouchListener = {OnTouchDown,  OnTouchUp,     OnTouchMotion,     OnTouchFrame,
                                         OnTouchCancel, OnTouchShape, OnTouchOrientation};

// Devices of version 3 and later are released; older ones can only be forgotten.
template <typename Device>
void ReleaseDevice(Device** device, void (*release)(Device*), void (*destroy)(Device*)) {
  if (*device == nullptr) return;
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(*device)) >= 3) release(*device);
  else destroy(*device);
  *device = nullptr;
}

void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t caps) {
  SeatSlot* s = static_cast<SeatSlot*>(data);
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->Keyboard == nullptr) {
    s->Keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s->Keyboard, &KeyboardListener, s);
  } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD)) {
    ReleaseDevice(&s->Keyboard, wl_keyboard_release, wl_keyboard_destroy);
  }
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && s->Pointer == nullptr) {
    s->Pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s->Pointer, &PointerListener, s);
  } else if (!(caps & WL_SEAT_CAPABILITY_POINTER)) {
    ReleaseDevice(&s->Pointer, wl_pointer_release, wl_pointer_destroy);
  }
  if ((caps & WL_SEAT_CAPABILITY_TOUCH) && s->Touch == nullptr) {
    s->Touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(s->Touch, &TouchListener, s);
  } else if (!(caps & WL_SEAT_CAPABILITY_TOUCH)) {
    ReleaseDevice(&s->Touch, wl_touch_release, wl_touch_destroy);
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

void ReleaseSeat(SeatSlot* s) {
  ReleaseDevice(&s->Keyboard, wl_keyboard_release, wl_keyboard_destroy);
  ReleaseDevice(&s->Pointer, wl_pointer_release, wl_pointer_destroy);
  ReleaseDevice(&s->Touch, wl_touch_release, wl_touch_destroy);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(s->Seat)) >= 5) wl_seat_release(s->Seat);
  else wl_seat_destroy(s->Seat);
  *s = SeatSlot();
}

// ---- the registry ----

uint32_t Lower(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && Wl.Compositor == nullptr) {
    // Version 3 brings the buffer scale.
    if (version >= 3)
      Wl.Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, Lower(version, 4)));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && Wl.LayerShell == nullptr) {
    Wl.LayerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, Lower(version, 4)));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && Wl.WmBase == nullptr) {
    Wl.WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, Lower(version, 2)));
    xdg_wm_base_add_listener(Wl.WmBase, &WmBaseListener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    AddOutput(name, version);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    for (SeatSlot& s : Wl.Seats) {
      if (s.Seat != nullptr) continue;
      s.GlobalName = name;
      s.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, Lower(version, 5)));
      wl_seat_add_listener(s.Seat, &SeatListener, &s);
      break;
    }
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t name) {
  for (OutputSlot& o : Wl.Outputs)
    if (o.Used && o.GlobalName == name) RemoveOutput(&o);
  for (SeatSlot& s : Wl.Seats)
    if (s.Seat != nullptr && s.GlobalName == name) ReleaseSeat(&s);
}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// ---- EGL ----

bool EglFail(std::string* error, const char* step) {
  char line[200];
  std::snprintf(line, sizeof line, "%s (EGL error 0x%04x)", step, unsigned(eglGetError()));
  return Fail(error, line);
}

// A double-buffered desktop-GL window config with at least 8 bits a colour and a 16-bit
// depth buffer (the core hides the bolts behind it by depth); one without alpha when
// there is one, so the compositor never blends the scene's alpha with what is beneath.
bool ChooseConfig(std::string* error) {
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(Wl.Egl, wanted, configs, 64, &count)) return EglFail(error, "eglChooseConfig failed");
  if (count == 0) return Fail(error, "no EGL window config with desktop OpenGL, 8-bit colour and a depth buffer");
  Wl.Config = configs[0];
  for (EGLint i = 0; i < count; ++i) {
    EGLint alpha = 0;
    if (eglGetConfigAttrib(Wl.Egl, configs[i], EGL_ALPHA_SIZE, &alpha) && alpha == 0) {
      Wl.Config = configs[i];
      break;
    }
  }
  return true;
}

bool OpenEgl(std::string* error) {
  Wl.Egl = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, Wl.Display, nullptr);
  if (Wl.Egl == EGL_NO_DISPLAY) return EglFail(error, "no EGL display for the Wayland connection");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(Wl.Egl, &major, &minor)) {
    Wl.Egl = EGL_NO_DISPLAY;
    return EglFail(error, "cannot initialise EGL on the Wayland display");
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return EglFail(error, "EGL offers no desktop OpenGL (eglBindAPI(EGL_OPENGL_API))");
  if (!ChooseConfig(error)) return false;
  // No attributes: the compatibility profile, which the renderer's OpenGL 1.1 needs.
  Wl.Context = eglCreateContext(Wl.Egl, Wl.Config, EGL_NO_CONTEXT, nullptr);
  if (Wl.Context == EGL_NO_CONTEXT) return EglFail(error, "cannot create a desktop OpenGL context with EGL");
  return true;
}

// Every request so far answered; false when the connection broke meanwhile.
bool RoundTrip(std::string* error, const char* step) {
  if (wl_display_roundtrip(Wl.Display) >= 0) return true;
  NoteLost();
  return Fail(error, std::string(step) + ": " + Wl.EndLine.substr(std::strlen("quillomarent: ")));
}
}  // namespace

bool OpenWaylandDisplay(std::string* error) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if ((name == nullptr || *name == '\0') && (socket == nullptr || *socket == '\0'))
    return Fail(error, "WAYLAND_DISPLAY is not set: no Wayland compositor to run on");
  Wl.Display = wl_display_connect(nullptr);
  if (Wl.Display == nullptr)
    return Fail(error, std::string("cannot connect to the Wayland display '") + (name != nullptr ? name : "") + "'");
  Wl.Registry = wl_display_get_registry(Wl.Display);
  wl_registry_add_listener(Wl.Registry, &RegistryListener, nullptr);
  if (!RoundTrip(error, "reading the compositor's globals")) return false;
  if (Wl.Compositor == nullptr) return Fail(error, "the compositor offers no wl_compositor of version 3 or later");
  if (Wl.LayerShell == nullptr && Wl.WmBase == nullptr)
    return Fail(error, "the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
  if (!OpenEgl(error)) return false;
  // The outputs' descriptions, then the first configure of each surface.
  return RoundTrip(error, "reading the outputs") && RoundTrip(error, "placing the surfaces");
}

WaylandEvents DispatchWaylandDisplay() {
  if (!Wl.Lost && wl_display_dispatch_pending(Wl.Display) < 0) NoteLost();
  bool anySurface = false;
  for (const OutputSlot& o : Wl.Outputs) anySurface = anySurface || (o.Used && o.Surface != nullptr);
  const bool allClosed = Wl.AnyClosed && !anySurface;
  if (allClosed && !Wl.Lost) Wl.EndLine = "quillomarent: the compositor closed the saver's surfaces";
  return {Wl.Ended, Wl.Lost, allClosed};
}

void WaitWaylandDisplay(int64_t microseconds, const sigset_t* mask) {
  if (Wl.Lost) return;
  while (wl_display_prepare_read(Wl.Display) != 0) {
    if (wl_display_dispatch_pending(Wl.Display) < 0) {
      NoteLost();
      return;
    }
  }
  // A full socket takes the rest of the requests once it drains: wait for that too.
  const int flushed = wl_display_flush(Wl.Display);
  if (flushed < 0 && errno != EAGAIN) {
    wl_display_cancel_read(Wl.Display);
    NoteLost();
    return;
  }
  pollfd fd = {wl_display_get_fd(Wl.Display), short(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0};
  timespec limit = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
  const int ready = ppoll(&fd, 1, microseconds < 0 ? nullptr : &limit, mask);
  if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP))) {
    if (wl_display_read_events(Wl.Display) < 0) NoteLost();
  } else {
    wl_display_cancel_read(Wl.Display);
  }
}

void PaceWaylandSurfaces(PacedSurface paced[MaxWaylandSurfaces]) {
  for (int i = 0; i < MaxWaylandSurfaces; ++i) {
    const OutputSlot& o = Wl.Outputs[i];
    const bool live = o.Used && o.Surface != nullptr && o.Configured;
    paced[i].Ready = live && o.Frame == nullptr;
    paced[i].Waiting = live && o.Frame != nullptr;
    paced[i].WaitingSince = o.FrameAskedAt;
  }
}

bool WaylandSurfaceNeedsDraw(int slot) { return Wl.Outputs[slot].NeedsDraw; }

bool MakeWaylandSurfaceCurrent(int slot, int32_t* width, int32_t* height) {
  OutputSlot* o = &Wl.Outputs[slot];
  const int32_t pw = o->Width * o->Scale, ph = o->Height * o->Scale;
  char step[160];
  if (o->Window == nullptr) {
    o->Window = wl_egl_window_create(o->Surface, pw, ph);
    if (o->Window == nullptr) {
      std::snprintf(step, sizeof step, "quillomarent: cannot make an EGL window of %dx%d pixels", int(pw), int(ph));
      Wl.EndLine = step;
      return false;
    }
    o->EglSurface = eglCreatePlatformWindowSurface(Wl.Egl, Wl.Config, o->Window, nullptr);
    if (o->EglSurface == EGL_NO_SURFACE) {
      std::snprintf(step, sizeof step, "quillomarent: cannot create an EGL surface of %dx%d pixels (EGL error 0x%04x)",
                    int(pw), int(ph), unsigned(eglGetError()));
      Wl.EndLine = step;
      return false;
    }
  } else if (pw != o->PixelWidth || ph != o->PixelHeight) {
    wl_egl_window_resize(o->Window, pw, ph, 0, 0);
  }
  if (!eglMakeCurrent(Wl.Egl, o->EglSurface, o->EglSurface, Wl.Context)) {
    std::snprintf(step, sizeof step, "quillomarent: cannot make the GL context current on a surface (EGL error 0x%04x)",
                  unsigned(eglGetError()));
    Wl.EndLine = step;
    return false;
  }
  if (o->PixelWidth == 0) {
    // The saver paces itself by frame callbacks; a swap that waited for one would stall
    // every other output behind this one.
    eglSwapInterval(Wl.Egl, 0);
  }
  if (o->BufferScale != o->Scale || pw != o->PixelWidth || ph != o->PixelHeight) {
    // Both travel with the commit of the next swap.
    wl_surface_set_buffer_scale(o->Surface, o->Scale);
    wl_region* opaque = wl_compositor_create_region(Wl.Compositor);
    if (opaque != nullptr) {
      wl_region_add(opaque, 0, 0, o->Width, o->Height);
      wl_surface_set_opaque_region(o->Surface, opaque);
      wl_region_destroy(opaque);
    }
  }
  o->PixelWidth = pw;
  o->PixelHeight = ph;
  o->BufferScale = o->Scale;
  *width = pw;
  *height = ph;
  return true;
}

namespace {
void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
  OutputSlot* o = static_cast<OutputSlot*>(data);
  wl_callback_destroy(callback);
  if (o->Frame == callback) o->Frame = nullptr;
}
const wl_callback_listener FrameListener = {OnFrameDone};
}  // namespace

bool PresentWaylandSurface(int slot, int64_t now) {
  OutputSlot* o = &Wl.Outputs[slot];
  o->Frame = wl_surface_frame(o->Surface);
  if (o->Frame != nullptr) wl_callback_add_listener(o->Frame, &FrameListener, o);
  o->FrameAskedAt = now;
  o->NeedsDraw = false;
  if (eglSwapBuffers(Wl.Egl, o->EglSurface)) return true;
  // A connection that broke under the swap shows as that, not as an EGL fault.
  if (wl_display_get_error(Wl.Display) != 0) {
    NoteLost();
    return false;
  }
  char step[120];
  std::snprintf(step, sizeof step, "quillomarent: eglSwapBuffers failed (EGL error 0x%04x)", unsigned(eglGetError()));
  Wl.EndLine = step;
  return false;
}

const std::string& WaylandEndLine() { return Wl.EndLine; }

void CloseWaylandDisplay() {
  if (Wl.Display == nullptr) {
    Wl = WaylandModule();
    return;
  }
  if (Wl.Egl != EGL_NO_DISPLAY) eglMakeCurrent(Wl.Egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  for (OutputSlot& o : Wl.Outputs)
    if (o.Used) RemoveOutput(&o);
  if (Wl.Egl != EGL_NO_DISPLAY) {
    if (Wl.Context != EGL_NO_CONTEXT) eglDestroyContext(Wl.Egl, Wl.Context);
    eglTerminate(Wl.Egl);
  }
  for (SeatSlot& s : Wl.Seats)
    if (s.Seat != nullptr) ReleaseSeat(&s);
  if (Wl.LayerShell != nullptr) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Wl.LayerShell)) >= 3) zwlr_layer_shell_v1_destroy(Wl.LayerShell);
    else wl_proxy_destroy(reinterpret_cast<wl_proxy*>(Wl.LayerShell));
  }
  if (Wl.WmBase != nullptr) xdg_wm_base_destroy(Wl.WmBase);
  if (Wl.Compositor != nullptr) wl_compositor_destroy(Wl.Compositor);
  if (Wl.Registry != nullptr) wl_registry_destroy(Wl.Registry);
  // The destroy requests reach a living compositor before the socket closes.
  if (!Wl.Lost) wl_display_flush(Wl.Display);
  wl_display_disconnect(Wl.Display);
  Wl = WaylandModule();
}
