#include "host/win32/scene_window.h"

#include "host/gl_extensions.h"
#include "host/monitor_layout.h"
#include "host/scene_start.h"
#include "host/win32/registry_store.h"
#include "host/win32/system_gl.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
// 16-bit colour and depth, double-buffered; the platform picks its nearest format.
const PIXELFORMATDESCRIPTOR ScenePixelFormat = {
    40, 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA,
    16, 0, 0, 0, 0, 0, 0,  // colour bits; per-channel bits and shifts unset
    0, 0,                  // alpha
    0, 0, 0, 0, 0,         // accumulation
    16, 0, 0,              // depth, stencil, aux buffers
    PFD_MAIN_PLANE, 0, 0, 0, 0};

const char NoPixelFormatText[] = "Can't Find A Suitable PixelFormat.";

typedef const char*(WINAPI* ExtensionsStringEXTProc)();
typedef const char*(WINAPI* ExtensionsStringARBProc)(HDC);
typedef BOOL(WINAPI* SwapIntervalEXTProc)(int);

// The stored settings into the scene: on every message and every frame, so that a
// running saver follows the store at once, also when no message comes between frames.
void FollowStore() {
  LoadSettings();
  ApplySceneSettings(Settings);
}

LRESULT SetUpFailed(const char* text) {
  MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
  PostQuitMessage(0);
  return 0;  // creation goes on; the loop ends on the quit message
}

// The WGL extensions of the current context: the ARB query, else the EXT one; "" when
// neither exists (a driver without any).
const char* WglExtensions(HDC dc) {
  const auto arb = reinterpret_cast<ExtensionsStringARBProc>(
      reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringARB")));
  const char* list = arb != nullptr ? arb(dc) : nullptr;
  if (list != nullptr) return list;
  const auto ext = reinterpret_cast<ExtensionsStringEXTProc>(
      reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringEXT")));
  list = ext != nullptr ? ext() : nullptr;
  return list != nullptr ? list : "";
}

// One swap per display refresh where the driver offers it, so a fast machine does not
// draw frames the display never shows; the loop's clock caps the rate where the driver
// ignores the request. A driver may hand out the entry without listing the extension,
// and then it is not used.
void AskForSwapIntervalOne(HDC dc) {
  if (!ExtensionListed(WglExtensions(dc), "WGL_EXT_swap_control")) return;
  const auto swapInterval =
      reinterpret_cast<SwapIntervalEXTProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (swapInterval != nullptr) swapInterval(1);  // refused: the clock alone paces
}

LRESULT OnCreate(SceneSurface& surface, HWND window) {
  surface.DC = GetDC(window);
  // Without OpenGL no pixel format can be had. Loaded before the first pixel-format
  // call: gdi32 reaches opengl32 by bare name and then takes this one, from the system
  // folder, rather than a file of that name beside the program.
  if (!LoadGlFunctions()) return SetUpFailed(NoPixelFormatText);
  const int format = ChoosePixelFormat(surface.DC, &ScenePixelFormat);
  if (format == 0) return SetUpFailed(NoPixelFormatText);
  if (!SetPixelFormat(surface.DC, format, &ScenePixelFormat)) return SetUpFailed("Can't Set The PixelFormat.");
  surface.Context = wglCreateContext(surface.DC);
  if (surface.Context == nullptr) return SetUpFailed("Can't Create A GL Rendering Context.");
  if (!wglMakeCurrent(surface.DC, surface.Context)) return SetUpFailed("Can't activate GLRC.");
  AskForSwapIntervalOne(surface.DC);
  RECT client;
  GetClientRect(window, &client);
  // Showing the window sends the first erase request, which reseeds the source; the
  // start then seeds from the clock as well, so both come before SetUpScene builds the
  // initial state.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  StartProgramScene({.Stored = Settings, .Flags = nullptr, .Seeded = false,
                     .Unseeded = {.Source = SeedSource::Clock, .Value = 0}, .Drawn = true,
                     .Width = int32_t(client.right), .Height = int32_t(client.bottom)});
  wglMakeCurrent(surface.DC, surface.Context);
  // One scene over the window; the monitors are looked at by the first frame.
  surface.Layout = LayOutScenes(nullptr, 0, {0, 0, int32_t(client.right), int32_t(client.bottom)}, false);
  surface.LayoutStale = true;
  surface.ShownStep = -1;
  surface.Ready = true;
  return 0;
}

// Monitors beyond the layout's viewports are never drawn; a few more are taken in case
// some repeat or lie outside the window.
constexpr int MaxMonitors = 2 * MaxSceneViewports;
struct MonitorList {
  ScreenRect Rects[MaxMonitors];
  int Count;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, RECT* rect, LPARAM data) {
  MonitorList& list = *reinterpret_cast<MonitorList*>(data);
  if (list.Count < MaxMonitors)
    list.Rects[list.Count++] = {int32_t(rect->left), int32_t(rect->top), int32_t(rect->right), int32_t(rect->bottom)};
  return TRUE;
}

// The monitors' rectangles against the window's client area in screen coordinates, in
// device pixels (the program is aware of each monitor's own scale). A failed enumeration
// finds no monitor, and the layout is then the whole window. A window whose place
// cannot be read keeps its layout until the next frame tries again.
void TakeLayout(SceneSurface& surface, HWND window, bool perMonitor) {
  RECT client;
  POINT origin = {0, 0};
  if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return;
  MonitorList monitors = {};
  if (perMonitor && !EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors)))
    monitors.Count = 0;
  const ScreenRect place = {int32_t(origin.x), int32_t(origin.y), int32_t(origin.x + client.right),
                            int32_t(origin.y + client.bottom)};
  surface.Layout = LayOutScenes(monitors.Rects, monitors.Count, place, perMonitor);
  surface.PerMonitor = perMonitor;
  surface.LayoutStale = false;
}

LRESULT OnPaint(SceneSurface& surface, HWND window) {
  // Validated without BeginPaint, which would send an erase request, and with it a
  // reseed, after the initial state was built.
  ValidateRect(window, nullptr);
  surface.ShownStep = -1;  // what was painted over is drawn again at the next frame
  return 0;
}

LRESULT OnEraseBackground() {
  // Two requests within one second leave the same state.
  SeedSceneFromClock(0);
  return 0;  // nothing erased
}

LRESULT OnDestroy(SceneSurface& surface, HWND window) {
  surface.Ready = false;
  ChangeDisplaySettingsA(nullptr, 0);
  // No context after a failed set-up, and perhaps no GL functions to call either.
  if (surface.Context != nullptr) {
    wglMakeCurrent(surface.DC, nullptr);
    wglDeleteContext(surface.Context);  // the texture and display lists go with it
  }
  ReleaseDC(window, surface.DC);
  surface.Context = nullptr;
  surface.DC = nullptr;
  PostQuitMessage(0);
  return 0;
}

// ---- the frame target --------------------------------------------------------------

SaverWindow& Host(void* host) { return *static_cast<SaverWindow*>(host); }

int64_t Now(void*) {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);  // fixed at boot; never 0 from XP on
  return int64_t(count.QuadPart / frequency.QuadPart * 1000000 +
                 count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

bool Poll(void*, int* code) { return PumpSaverMessages(code); }

int SurfaceCount(void*) { return 1; }

LoopSurface Surface(void* host, int) {
  const SceneSurface& surface = Host(host).Surface;
  return {.Ready = surface.Ready, .Waiting = false, .WaitingSince = 0, .ShownStep = surface.ShownStep};
}

bool MakeCurrent(void* host, int, SceneViews* views) {
  SaverWindow& saver = Host(host);
  SceneSurface& surface = saver.Surface;
  // Every frame, as every message: a running saver follows the store at once, and
  // "Monitors" with it; the preview always draws one scene.
  FollowStore();
  const bool perMonitor = !saver.Preview && LoadPerMonitorSetting();
  if (surface.LayoutStale || perMonitor != surface.PerMonitor) TakeLayout(surface, saver.Window, perMonitor);
  RECT client = {0, 0, 0, 0};
  if (!GetClientRect(saver.Window, &client)) return false;
  *views = {};
  views->Width = int32_t(client.right);
  views->Height = int32_t(client.bottom);
  views->Count = surface.Layout.Count;
  for (int i = 0; i < surface.Layout.Count; ++i) views->Views[i] = surface.Layout.Viewports[i];
  return true;
}

bool Present(void* host, int, int64_t step, int64_t) {
  SceneSurface& surface = Host(host).Surface;
  // A swap the platform refuses (the window covered by a secure desktop) shows nothing
  // this time; the next frame swaps again, so it does not end the saver.
  SwapBuffers(surface.DC);
  surface.ShownStep = step;
  return true;
}

void Wait(void* host, int64_t until) {
  if (until < 0) return WaitForSaverMessage(INFINITE);
  const int64_t left = until - Now(host);
  // Rounded up: a wait that ends early only comes back to wait again.
  WaitForSaverMessage(left <= 0 ? 0 : DWORD((left + 999) / 1000));
}
}  // namespace

const SceneLayer SceneWindowLayer = {SceneWindowMessage, RunSceneWindow};

bool SceneWindowMessage(SaverWindow& saver, HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
  FollowStore();
  switch (message) {
    case WM_CREATE: *result = OnCreate(saver.Surface, window); return true;
    case WM_PAINT: *result = OnPaint(saver.Surface, window); return true;
    case WM_ERASEBKGND: *result = OnEraseBackground(); return true;
    case WM_DISPLAYCHANGE:  // taken at the next frame, when the platform has settled
      saver.Surface.LayoutStale = true;
      saver.Surface.ShownStep = -1;
      return false;
    case WM_DESTROY: *result = OnDestroy(saver.Surface, window); return true;
    default: return false;
  }
}

FrameTarget SceneFrameTarget(SaverWindow& saver) {
  return {.Host = &saver, .Now = Now, .Poll = Poll, .SurfaceCount = SurfaceCount, .Surface = Surface,
          .MakeCurrent = MakeCurrent, .Present = Present, .Wait = Wait};
}

int RunSceneWindow(SaverWindow& saver) {
  // No end, every step, no overlay: the Windows build links no GL of its own to draw one.
  return RunFrameLoop(SceneFrameTarget(saver), {.Steps = 0, .LeastGap = 0, .ShowFps = false, .Unpaced = false});
}
