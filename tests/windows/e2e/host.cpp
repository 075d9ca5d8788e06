// quillo-e2e-host [--framed | --saver [--hidden]] X Y W H: a plain top-level window of its
// own process at a known place, for the saver's preview to draw into and the dialog to be
// owned by, as the display settings' window would be. Without an option it is a frameless
// popup, whose client area is the window; with --framed, a captioned window a user can
// close. With --saver it is what any program could make: a popup of the class
// "WindowsScreenSaverClass" titled "Screen Saver", never shown with --hidden. A shown
// window takes the foreground. It prints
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
  bool framed = false, saver = false, hidden = false;
  int next = 1;
  for (; next < argc && strncmp(argv[next], "--", 2) == 0; ++next) {
    if (strcmp(argv[next], "--framed") == 0) framed = true;
    else if (strcmp(argv[next], "--saver") == 0) saver = true;
    else if (strcmp(argv[next], "--hidden") == 0) hidden = true;
    else next = argc;  // unknown option
  }
  if (argc - next != 4 || (framed && saver) || (hidden && !saver)) {
    fprintf(stderr, "usage: quillo-e2e-host [--framed | --saver [--hidden]] X Y W H\n");
    return 2;
  }
  char** place = argv + next;
  const int x = atoi(place[0]), y = atoi(place[1]), width = atoi(place[2]), height = atoi(place[3]);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  const char* className = saver ? "WindowsScreenSaverClass" : "QuilloE2EHost";
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A grey the scene never draws as a whole, so pixels show whether the preview covers it.
  windowClass.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = className;
  if (!RegisterClassA(&windowClass)) return 3;
  // A popup has no frame, so the client area is the window rectangle.
  const DWORD style = framed ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : hidden ? WS_POPUP : WS_POPUP | WS_VISIBLE;
  const char* title = framed ? "Quillomarent preview" : saver ? "Screen Saver" : "Quillomarent e2e host";
  HWND window = CreateWindowExA(0, className, title, style, x, y, width, height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  if (!hidden) SetForegroundWindow(window);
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
