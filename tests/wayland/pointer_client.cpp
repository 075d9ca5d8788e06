// quillo-wayland-pointer: a pointer device for the tests, through the compositor's
// virtual-pointer protocol (headless sway has no input devices of its own). Reads one
// command a line from stdin and answers "ok" once the compositor has handled it:
//   motion DX DY   a relative move in compositor units
//   button         the left button pressed and released
// Exits at the end of its input, 1 with one line when the compositor lacks the protocol.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {
struct PointerClient {
  wl_seat* Seat = nullptr;                                // the first seat offered
  zwlr_virtual_pointer_manager_v1* Manager = nullptr;     // the protocol's global
};
PointerClient Client;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && Client.Seat == nullptr)
    Client.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    Client.Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// Milliseconds that only need to grow.
uint32_t Stamp() {
  static uint32_t ms = 0;
  return ms += 10;
}
}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "quillo-wayland-pointer: cannot connect to the Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (Client.Manager == nullptr) {
    std::fprintf(stderr, "quillo-wayland-pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(Client.Manager, Client.Seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double dx = 0, dy = 0;
    if (std::sscanf(line, "motion %lf %lf", &dx, &dy) == 2) {
      zwlr_virtual_pointer_v1_motion(pointer, Stamp(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (std::strncmp(line, "button", 6) == 0) {
      const uint32_t left = 0x110;  // BTN_LEFT
      zwlr_virtual_pointer_v1_button(pointer, Stamp(), left, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Stamp(), left, WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else {
      std::printf("unknown command\n");
      std::fflush(stdout);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ok\n");
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(Client.Manager);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
