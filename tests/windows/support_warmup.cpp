// Starts Wine's background processes and its desktop before any test runs, so that
// none of them inherits a test's output pipe. With --hold it then stays, with one
// hidden window, until the session ends: Wine closes the desktop a moment after its
// last user goes, and every window-making test would pay seconds to open it again.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  HWND window = CreateWindowExA(0, "STATIC", "warm-up", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return 1;
  if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  }
  DestroyWindow(window);
  return 0;
}
