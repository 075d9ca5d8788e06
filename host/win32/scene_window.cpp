#include "host/win32/scene_window.h"

#include <ctime>

#include "host/win32/registry_store.h"
#include "host/win32/saver_window.h"
#include "host/win32/system_gl.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/simulation.h"

namespace {
struct SceneWindowModule {
  HDC SceneDC = nullptr;    // the window's private DC (CS_OWNDC), valid from create to destroy
  HGLRC SceneRC = nullptr;  // the GL context made for SceneDC
  bool Ready = false;       // set-up finished: the context is current and the scene built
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
  // InitScene builds the initial state.
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  SetProjection(client.right, client.bottom);
  InitGlState();
  InitScene();
  wglMakeCurrent(Scene.SceneDC, Scene.SceneRC);
  Scene.Ready = true;
  return 0;
}

LRESULT OnPaint(HWND window) {
  if (!Scene.Ready) {
    ValidateRect(window, nullptr);  // no context, no scene: nothing to draw, no flood
    return 0;
  }
  // Never validated: the platform sends the next paint request as soon as the queue
  // is otherwise empty, and that is the frame loop.
  DrawFrame();
  SwapBuffers(Scene.SceneDC);
  AdvanceFrameCounter();
  return 0;
}

LRESULT OnEraseBackground() {
  // Seconds since 1970, so two requests within one second leave the same state.
  ReseedFromSeconds(uint32_t(std::time(nullptr)));
  return 0;  // nothing erased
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
  LoadSettings();  // every message: a running saver follows the store at once
  switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_PAINT: return OnPaint(window);
    case WM_ERASEBKGND: return OnEraseBackground();
    case WM_DESTROY: return OnDestroy(window);
    default: return DefaultSaverProc(window, message, wParam, lParam);
  }
}
