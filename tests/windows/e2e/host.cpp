// quillo-e2e-host X Y W H: a plain top-level window of its own process at a known place,
// for the saver's preview to draw into and the dialog to be owned by, as the display
// settings' window would be. It takes the foreground, prints
//   hwnd=N client=X,Y,W,H
// (the handle in decimal, the client area in screen pixels), then one line per
// WM_CONTEXTMENU that reaches it ("contextmenu wparam=N"), and exits with 0 once its
// window has been closed (WM_CLOSE from anyone). Exit 2 for a usage error, 3 when the
// window cannot be made.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

unsigned long HandleNumber(HWND window) { return static_cast<unsigned long>(uintptr_t(window) & 0xFFFFFFFFu); }

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      printf("contextmenu wparam=%lu\n", HandleNumber(HWND(wParam)));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc != 5) {
    fprintf(stderr, "usage: quillo-e2e-host X Y W H\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A grey the scene never draws as a whole, so pixels show whether the preview covers it.
  windowClass.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = "QuilloE2EHost";
  if (!RegisterClassA(&windowClass)) return 3;
  // A popup has no frame, so the client area is the window rectangle.
  HWND window = CreateWindowExA(0, "QuilloE2EHost", "Quillomarent e2e host", WS_POPUP | WS_VISIBLE, x, y, width,
                                height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  SetForegroundWindow(window);
  RECT client = {};
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  printf("hwnd=%lu client=%ld,%ld,%ld,%ld\n", HandleNumber(window), origin.x, origin.y, client.right, client.bottom);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
