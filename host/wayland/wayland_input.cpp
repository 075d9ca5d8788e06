#include "host/wayland/wayland_input.h"

#include <unistd.h>
#include <wayland-client.h>

#include "host/cursor_rule.h"
#include "host/wayland/wayland_outputs.h"

namespace {
// One seat and the devices of it that the saver listens to.
struct SeatSlot {
  wl_seat* Seat;          // null: free slot
  uint32_t GlobalName;    // its name in the registry
  wl_keyboard* Keyboard;  // present while the seat has the capability
  wl_pointer* Pointer;
  wl_touch* Touch;
};

constexpr int MaxSeats = 4;

struct InputModule {
  SeatSlot Seats[MaxSeats] = {};                 // the seats' input devices
  bool HasReference = false;                     // the pointer has entered once
  int32_t ReferenceX = 0, ReferenceY = 0;        // where, in the compositor's space
  int32_t PointerX = 0, PointerY = 0;            // the focused surface's output origin
  wl_surface* PointerSurface = nullptr;          // the surface the pointer last entered
  int KeyboardFocus = 0;                         // keyboards whose focus is on a saver surface
  bool HadKeyboard = false;                      // a keyboard's focus came to the saver once
  bool Ended = false;                            // the user's input ends the saver
};
InputModule In;

// ---- anything but a small pointer move ends the saver ----

void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }  // keys are never read as text
void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  if (OutputOfSurface(surface) == nullptr) return;
  ++In.KeyboardFocus;
  In.HadKeyboard = true;
}
// A leave may name a surface already destroyed (null): it was the saver's all the same.
void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
  if (In.KeyboardFocus > 0) --In.KeyboardFocus;
}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) In.Ended = true;
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener KeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave, OnKey, OnModifiers, OnRepeatInfo};

// Positions in the compositor's space, whole units, so a move from one output's
// surface to the next is measured as one move.
void PointerAt(wl_fixed_t sx, wl_fixed_t sy) {
  const int32_t x = In.PointerX + wl_fixed_to_int(sx), y = In.PointerY + wl_fixed_to_int(sy);
  if (!In.HasReference) {
    In.HasReference = true;
    In.ReferenceX = x;
    In.ReferenceY = y;
    return;
  }
  if (CursorMovedFar(x, y, In.ReferenceX, In.ReferenceY)) In.Ended = true;
}
void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the saver
  const OutputSlot* o = OutputOfSurface(surface);
  // Without the outputs' real places, where one surface lies from another is unknown:
  // the entry on another one starts the measure again rather than count as a move.
  if (surface != In.PointerSurface && (o == nullptr || !o->Placed)) In.HasReference = false;
  In.PointerSurface = surface;
  In.PointerX = o != nullptr ? o->X : 0;
  In.PointerY = o != nullptr ? o->Y : 0;
  PointerAt(sx, sy);
}
void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) { PointerAt(sx, sy); }
void OnPointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) In.Ended = true;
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

void OnTouchDown(void*, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) { In.Ended = true; }
void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchFrame(void*, wl_touch*) {}
void OnTouchCancel(void*, wl_touch*) {}
void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}
const wl_touch_listener TouchListener = {OnTouchDown,  OnTouchUp,     OnTouchMotion,     OnTouchFrame,
                                         OnTouchCancel, OnTouchShape, OnTouchOrientation};

// ---- the seats ----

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
}  // namespace

void AddWaylandSeat(wl_registry* registry, uint32_t name, uint32_t version) {
  for (SeatSlot& s : In.Seats) {
    if (s.Seat != nullptr) continue;
    s.GlobalName = name;
    s.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version));
    wl_seat_add_listener(s.Seat, &SeatListener, &s);
    break;
  }
}

void RemoveWaylandSeat(uint32_t name) {
  for (SeatSlot& s : In.Seats)
    if (s.Seat != nullptr && s.GlobalName == name) ReleaseSeat(&s);
}

bool WaylandInputEnded() {
  if (In.Ended) return true;
  // In the xdg fallback another window can come over the saver and take the keys. Both
  // must be gone, as a compositor may move the focus between the saver's own surfaces in
  // steps (one toplevel deactivated before the next is activated).
  if (WaylandBound().LayerShell != nullptr || (!In.HadKeyboard && !WaylandToplevelWasActive()) || In.KeyboardFocus > 0)
    return false;
  return !WaylandToplevelActive();
}

void ReleaseWaylandSeats() {
  for (SeatSlot& s : In.Seats)
    if (s.Seat != nullptr) ReleaseSeat(&s);
  In = InputModule();
}
