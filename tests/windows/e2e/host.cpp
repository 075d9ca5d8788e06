// quillo-e2e-host [--framed] X Y W H: a plain top-level window of its own process at a
// known place, for the saver's preview to draw into and the dialog to be owned by, as the
// display settings' window would be. Without --framed it is a frameless popup, whose
// client area is the window; with it, a captioned window a user can close. It takes the
// foreground, prints
//   hwnd=N client=X,Y,W,H
// (the handle in decimal, the client area in screen pixels), then one line per
// WM_CONTEXTMENU that reaches it ("contextmenu wparam=N"), and exits with 0 once its
// window has been closed (WM_CLOSE from anyone). Exit 2 for a usage error, 3 when the
// window cannot be made.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  const bool framed = argc == 6 && strcmp(argv[1], "--framed") == 0;
  if (argc != 5 && !framed) {
    fprintf(stderr, "usage: quillo-e2e-host [--framed] X Y W H\n");
    return 2;
  }
  char** place = argv + (framed ? 2 : 1);
  const int x = atoi(place[0]), y = atoi(place[1]), width = atoi(place[2]), height = atoi(place[3]);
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
  const DWORD style = framed ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
  HWND window = CreateWindowExA(0, "QuilloE2EHost", framed ? "Quillomarent preview" : "Quillomarent e2e host", style,
                                x, y, width, height, nullptr, nullptr, instance, nullptr);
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
