// The Wayland saver's input and dismissal: the seats' keyboards, pointers and touch
// screens as their capabilities come and go, and the rule that ends the saver on the
// user's input. Keys are never read as text.
#pragma once
#include <cstdint>

struct wl_registry;

// Binds the seat `name` at `version` and listens to its devices. Up to four seats; a
// further one is passed by.
void AddWaylandSeat(wl_registry* registry, uint32_t name, uint32_t version);
// Releases the seat of registry name `name` and its devices; any other name is no seat.
void RemoveWaylandSeat(uint32_t name);
// The user's input ends the saver: a key or button pressed, a touch, the pointer moved
// far (CursorMovedFar) from where it first entered. In the xdg fallback also the focus
// taken: the saver had the keyboard's focus or an activated toplevel, and neither is
// left. A layer-shell overlay keeps the keyboard, so there the focus never counts.
bool WaylandInputEnded();
// Releases every seat and its devices, and forgets the input seen.
void ReleaseWaylandSeats();
