#include "host/win32/scene_window.h"

#include "host/monitor_layout.h"
#include "host/win32/registry_store.h"
#include "host/win32/saver_window.h"
#include "host/win32/system_gl.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
struct SceneWindowModule {
  HDC SceneDC = nullptr;    // the window's private DC (CS_OWNDC), valid from create to destroy
  HGLRC SceneRC = nullptr;  // the GL context made for SceneDC
  bool Ready = false;       // set-up finished: the context is current and the scene built
  bool LayoutStale = true;  // the monitors may have changed: take the layout at the next frame
  bool PerMonitor = false;  // the "Monitors" value that Layout was taken with
  SceneLayout Layout = {};  // where the frames go; Whole until a layout says otherwise
};
SceneWindowModule Scene;

// 16-bit colour and depth, double-buffered; the platform picks its nearest format.
const PIXELFORMATDESCRIPTOR ScenePixelFormat = {
    40, 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA,
    16, 0, 0, 0, 0, 0, 0,  // colour bits; per-channel bits and shifts unset
    0, 0,                  // alpha
    0, 0, 0, 0, 0,         // accumulation
    16, 0, 0,              // depth, stencil, aux buffers
    PFD_MAIN_PLANE, 0, 0, 0, 0};

const char NoPixelFormatText[] = "Can't Find A Suitable PixelFormat.";

LRESULT SetUpFailed(const char* text) {
  MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
  PostQuitMessage(0);
  return 0;  // creation goes on; the loop ends on the quit message
}

LRESULT OnCreate(HWND window) {
  Scene.SceneDC = GetDC(window);
  // Without OpenGL no pixel format can be had. Loaded before the first pixel-format
  // call: gdi32 reaches opengl32 by bare name and then takes this one, from the system
  // folder, rather than a file of that name beside the program.
  if (!LoadGlFunctions()) return SetUpFailed(NoPixelFormatText);
  const int format = ChoosePixelFormat(Scene.SceneDC, &ScenePixelFormat);
  if (format == 0) return SetUpFailed(NoPixelFormatText);
  if (!SetPixelFormat(Scene.SceneDC, format, &ScenePixelFormat)) return SetUpFailed("Can't Set The PixelFormat.");
  Scene.SceneRC = wglCreateContext(Scene.SceneDC);
  if (Scene.SceneRC == nullptr) return SetUpFailed("Can't Create A GL Rendering Context.");
  if (!wglMakeCurrent(Scene.SceneDC, Scene.SceneRC)) return SetUpFailed("Can't activate GLRC.");
  RECT client;
  GetClientRect(window, &client);
  // Showing the window sends the first erase request, which reseeds the source before
  // SetUpScene builds the initial state.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  SetUpScene(client.right, client.bottom);
  wglMakeCurrent(Scene.SceneDC, Scene.SceneRC);
  // One scene over the window, as SetUpScene placed it; the monitors are looked at by
  // the first frame.
  Scene.Layout = LayOutScenes(nullptr, 0, {0, 0, int32_t(client.right), int32_t(client.bottom)}, false);
  Scene.LayoutStale = true;
  Scene.Ready = true;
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
void TakeLayout(HWND window, bool perMonitor) {
  RECT client;
  POINT origin = {0, 0};
  if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return;
  MonitorList monitors = {};
  if (perMonitor && !EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors)))
    monitors.Count = 0;
  const ScreenRect place = {int32_t(origin.x), int32_t(origin.y), int32_t(origin.x + client.right),
                            int32_t(origin.y + client.bottom)};
  const SceneLayout layout = LayOutScenes(monitors.Rects, monitors.Count, place, perMonitor);
  // Back to one scene: the window's own viewport and projection again. From one scene to
  // one scene nothing changes, so the viewport keeps its creation size as it always has.
  if (layout.Whole && !Scene.Layout.Whole) {
    glDisable(GL_SCISSOR_TEST);
    ResizeScene(layout.Viewports[0].Width, layout.Viewports[0].Height);
  }
  Scene.Layout = layout;
  Scene.PerMonitor = perMonitor;
  Scene.LayoutStale = false;
}

// One frame on every monitor: each its own viewport, projection and scissor box (the
// backdrop's clear reaches only the box), the first advancing the scene and the others
// drawing the same state. The whole window is cleared first, so what no monitor shows
// is black rather than an older frame.
void DrawOnEveryMonitor() {
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  for (int i = 0; i < Scene.Layout.Count; ++i) {
    const SceneViewport& monitor = Scene.Layout.Viewports[i];
    ResizeScene(monitor.Width, monitor.Height);  // the monitor's aspect; its viewport moved below
    glViewport(monitor.X, monitor.Y, monitor.Width, monitor.Height);
    glScissor(monitor.X, monitor.Y, monitor.Width, monitor.Height);
    if (i == 0) {
      DrawSceneFrame();
    } else {
      DrawSceneAgain();
    }
  }
}

LRESULT OnPaint(HWND window) {
  if (!Scene.Ready) {
    ValidateRect(window, nullptr);  // no context, no scene: nothing to draw, no flood
    return 0;
  }
  // Never validated: the platform sends the next paint request as soon as the queue
  // is otherwise empty, and that is the frame loop.
  // "Monitors" is followed like the settings; the preview always draws one scene.
  const bool perMonitor = !PreviewMode && LoadPerMonitorSetting();
  if (Scene.LayoutStale || perMonitor != Scene.PerMonitor) TakeLayout(window, perMonitor);
  if (Scene.Layout.Whole) {
    DrawSceneFrame();
  } else {
    DrawOnEveryMonitor();
  }
  SwapBuffers(Scene.SceneDC);
  SceneFramePresented();
  return 0;
}

LRESULT OnEraseBackground() {
  // Two requests within one second leave the same state.
  SeedSceneFromClock(0);
  return 0;  // nothing erased
}

LRESULT OnDisplayChange(HWND window, WPARAM wParam, LPARAM lParam) {
  Scene.LayoutStale = true;  // taken at the next frame, when the platform has settled
  return DefaultSaverProc(window, WM_DISPLAYCHANGE, wParam, lParam);
}

LRESULT OnDestroy(HWND window) {
  Scene.Ready = false;
  ChangeDisplaySettingsA(nullptr, 0);
  // No context after a failed set-up, and perhaps no GL functions to call either.
  if (Scene.SceneRC != nullptr) {
    wglMakeCurrent(Scene.SceneDC, nullptr);
    wglDeleteContext(Scene.SceneRC);  // the texture and display lists go with it
  }
  ReleaseDC(window, Scene.SceneDC);
  Scene.SceneRC = nullptr;
  Scene.SceneDC = nullptr;
  PostQuitMessage(0);
  return 0;
}
}  // namespace

LRESULT SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message: a running saver follows the store at once.
  LoadSettings();
  ApplySceneSettings(Settings);
  switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_PAINT: return OnPaint(window);
    case WM_ERASEBKGND: return OnEraseBackground();
    case WM_DISPLAYCHANGE: return OnDisplayChange(window, wParam, lParam);
    case WM_DESTROY: return OnDestroy(window);
    default: return DefaultSaverProc(window, message, wParam, lParam);
  }
}
