// Starts Wine's background processes (and a first window) before any test runs, so
// that none of them inherits a test's output pipe.
#include <windows.h>

int main() {
  HWND window = CreateWindowExA(0, "STATIC", "warm-up", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) DestroyWindow(window);
  return 0;
}
