// Frames per second of the full-screen saver under Wine and Mesa's software GL, beside
// an empty frame (clear and swap) in a window of the same size and pixel format, and
// the share of a frame spent reloading the settings (one load per paint request).
// Run inside tools/wine-session with QUILLO_SCREEN=1920x1080x24 (make bench).
#include <windows.h>

#include <cstdio>

#include "bench/windows/timing.h"
#include "host/win32/platform.h"
#include "host/win32/registry_store.h"
#include "host/win32/saver_window.h"
#include "host/win32/scene_window.h"
#include "host/win32/system_gl.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {
constexpr DWORD WarmUpMs = 1000, MeasureMs = 4000;

DWORD WINAPI SaverThread(void*) { return DWORD(RunSaver(nullptr, SceneWindowLayer)); }

// Samples a frame counter over the measuring window; returns frames per second.
template <class ReadFrames>
double Rate(ReadFrames frames) {
  Sleep(WarmUpMs);
  const long start = frames();
  const DWORD t0 = GetTickCount();
  Sleep(MeasureMs);
  const long end = frames();
  return (end - start) * 1000.0 / double(GetTickCount() - t0);
}

struct EmptyWindow {
  HDC dc = nullptr;
  volatile long frames = 0;
};
EmptyWindow Empty;

LRESULT CALLBACK EmptyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (!LoadGlFunctions()) return -1;  // the saver's own OpenGL, from the system folder
      Empty.dc = GetDC(window);
      PIXELFORMATDESCRIPTOR format = {};  // the saver's request: 16-bit colour and depth, double-buffered
      format.nSize = sizeof format;
      format.nVersion = 1;
      format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
      format.cColorBits = 16;
      format.cDepthBits = 16;
      SetPixelFormat(Empty.dc, ChoosePixelFormat(Empty.dc, &format), &format);
      wglMakeCurrent(Empty.dc, wglCreateContext(Empty.dc));
      return 0;
    }
    case WM_PAINT:
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SwapBuffers(Empty.dc);
      Empty.frames = Empty.frames + 1;
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI EmptyThread(void*) {
  WNDCLASSA empty = {};
  empty.style = CS_OWNDC;
  empty.lpfnWndProc = EmptyProc;
  empty.hInstance = GetModuleHandleA(nullptr);
  empty.lpszClassName = "EmptyFrame";
  RegisterClassA(&empty);
  HDC screen = GetDC(nullptr);
  RECT clip;
  GetClipBox(screen, &clip);
  ReleaseDC(nullptr, screen);
  CreateWindowExA(WS_EX_TOPMOST, "EmptyFrame", "empty", WS_POPUP | WS_VISIBLE, 0, 0, clip.right, clip.bottom,
                  nullptr, nullptr, empty.hInstance, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
}  // namespace

int main() {
  StartSceneProcess();
  InstanceHandle = GetModuleHandleA(nullptr);
  HDC screen = GetDC(nullptr);
  std::printf("screen %dx%d\n", GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
  ReleaseDC(nullptr, screen);

  // A store holding the four values, as after the dialog's first OK: the costlier load.
  UseDefaultSettings();
  SaveSettings();

  HANDLE saver = CreateThread(nullptr, 0, SaverThread, nullptr, 0, nullptr);
  const double saverFps = Rate([] { return long(FrameCounter / 2); });
  PostMessageA(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), WM_CLOSE, 0, 0);
  WaitForSingleObject(saver, 5000);

  HANDLE empty = CreateThread(nullptr, 0, EmptyThread, nullptr, 0, nullptr);
  const double emptyFps = Rate([] { return long(Empty.frames); });
  PostMessageA(FindWindowA("EmptyFrame", "empty"), WM_CLOSE, 0, 0);
  WaitForSingleObject(empty, 5000);

  const double loadNs = NanosecondsPerCall(LoadSettings, 500);
  std::printf("%-44s %12.1f fps  (%.2f ms a frame)\n", "full-screen saver", saverFps, 1000.0 / saverFps);
  std::printf("%-44s %12.1f fps  (%.2f ms a frame)\n", "empty frame (clear and swap)", emptyFps, 1000.0 / emptyFps);
  std::printf("%-44s %12.0f ns   (%.1f%% of a saver frame)\n", "settings reload (one per paint)", loadNs,
              100.0 * loadNs * saverFps / 1e9);
  return 0;
}
