// The scene window procedure's whole life in a real window with real GL: set-up, frames,
// tear-down, and each set-up failure. Its calls to GDI, WGL and USER go through
// recording stand-ins, which pass them on to the platform or fail the one step a case
// asks for; message boxes are recorded, not shown. The stand-ins take the import entries
// of this program for GDI and USER (defined here) and the loader's table for WGL.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#define QUILLO_GL_LOADER_ITSELF  // the names stay the platform's here
#include "host/win32/saver_window.h"
#include "host/win32/scene_window.h"
#include "host/win32/system_gl.h"
#include "host/win32/system_library.h"
#include "scene/simulation.h"
#include "support/registry_fixture.h"

namespace {

using Calls = std::vector<std::string>;

struct PlatformRecord {
  Calls Log;             // one line per call, in order
  std::string FailStep;  // the one call that is to fail, by name; "" for none
  int ChosenFormat = 0;  // what ChoosePixelFormat answered last
  HGLRC Context = nullptr;  // what wglCreateContext made last
};
PlatformRecord Platform;

Calls TakeCalls() {
  Calls out;
  out.swap(Platform.Log);
  return out;
}

// The platform's own entry, from the module this program has loaded or else from the
// system folder (loaded once and kept).
template <class F>
F Real(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) handle = LoadSystemComponent(module);
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

std::string Context(HGLRC context) {
  return context == nullptr ? "none" : context == Platform.Context ? "context" : "another context";
}

int WINAPI RecordChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format) {
  char line[160];
  std::snprintf(line, sizeof line,
                "ChoosePixelFormat(size %u version %u flags %#lx type %u colour %u alpha %u accum %u depth %u "
                "stencil %u aux %u layer %u)",
                format->nSize, format->nVersion, format->dwFlags, format->iPixelType, format->cColorBits,
                format->cAlphaBits, format->cAccumBits, format->cDepthBits, format->cStencilBits,
                format->cAuxBuffers, format->iLayerType);
  Platform.Log.push_back(line);
  if (Platform.FailStep == "ChoosePixelFormat") return 0;
  Platform.ChosenFormat = Real<decltype(&ChoosePixelFormat)>("gdi32.dll", "ChoosePixelFormat")(dc, format);
  return Platform.ChosenFormat;
}

BOOL WINAPI RecordSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
  Platform.Log.push_back(format == Platform.ChosenFormat ? "SetPixelFormat(the chosen format)"
                                                        : "SetPixelFormat(another format)");
  if (Platform.FailStep == "SetPixelFormat") return FALSE;
  return Real<decltype(&SetPixelFormat)>("gdi32.dll", "SetPixelFormat")(dc, format, descriptor);
}

HGLRC WINAPI RecordCreateContext(HDC dc) {
  Platform.Log.push_back("wglCreateContext");
  if (Platform.FailStep == "wglCreateContext") return nullptr;
  Platform.Context = Real<decltype(&wglCreateContext)>("opengl32.dll", "wglCreateContext")(dc);
  return Platform.Context;
}

BOOL WINAPI RecordMakeCurrent(HDC dc, HGLRC context) {
  Platform.Log.push_back("wglMakeCurrent(" + Context(context) + ")");
  if (Platform.FailStep == "wglMakeCurrent") return FALSE;
  return Real<decltype(&wglMakeCurrent)>("opengl32.dll", "wglMakeCurrent")(dc, context);
}

BOOL WINAPI RecordDeleteContext(HGLRC context) {
  Platform.Log.push_back("wglDeleteContext(" + Context(context) + ")");
  return Real<decltype(&wglDeleteContext)>("opengl32.dll", "wglDeleteContext")(context);
}

BOOL WINAPI RecordSwapBuffers(HDC dc) {
  Platform.Log.push_back("SwapBuffers");
  return Real<decltype(&SwapBuffers)>("gdi32.dll", "SwapBuffers")(dc);
}

LONG WINAPI RecordChangeDisplaySettings(DEVMODEA* mode, DWORD flags) {
  Platform.Log.push_back(mode == nullptr && flags == 0 ? "ChangeDisplaySettingsA(NULL, 0)"
                                                       : "ChangeDisplaySettingsA(a mode)");
  return Real<decltype(&ChangeDisplaySettingsA)>("user32.dll", "ChangeDisplaySettingsA")(mode, flags);
}

int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  MSG quit;
  char line[200];
  std::snprintf(line, sizeof line, "MessageBoxA(%s, \"%s\", \"%s\", %#x)%s", owner == nullptr ? "no owner" : "owned",
                text, caption, style,
                PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ? " after the quit request" : "");
  Platform.Log.push_back(line);
  return IDOK;  // closed at once
}

}  // namespace

// The import entries that the scene window's GDI and USER calls go through.
extern "C" {
decltype(&ChoosePixelFormat) __imp_ChoosePixelFormat = RecordChoosePixelFormat;
decltype(&SetPixelFormat) __imp_SetPixelFormat = RecordSetPixelFormat;
decltype(&SwapBuffers) __imp_SwapBuffers = RecordSwapBuffers;
decltype(&ChangeDisplaySettingsA) __imp_ChangeDisplaySettingsA = RecordChangeDisplaySettings;
decltype(&MessageBoxA) __imp_MessageBoxA = RecordMessageBox;
}

namespace {

// OpenGL is loaded at run time: its WGL entries in the loader's table become the stand-ins.
void RecordWglCalls() {
  ASSERT_TRUE(LoadGlFunctions());
  WglFunctions.wglCreateContext = RecordCreateContext;
  WglFunctions.wglMakeCurrent = RecordMakeCurrent;
  WglFunctions.wglDeleteContext = RecordDeleteContext;
}

HGLRC CurrentContext() { return Real<decltype(&wglGetCurrentContext)>("opengl32.dll", "wglGetCurrentContext")(); }

LRESULT CALLBACK SceneClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SceneWindowProc(window, message, wParam, lParam);
}

// A window of the saver's class style (its own DC, which the GL context keeps) whose
// procedure is the scene's. As a preview, so that no dismissal rule closes it.
class SceneWindowLife : public ::testing::Test {
 protected:
  void SetUp() override {
    test_store::Delete();
    PreviewMode = true;
    Platform = PlatformRecord{};
    ASSERT_NO_FATAL_FAILURE(RecordWglCalls());
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass = {};
      windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
      windowClass.lpfnWndProc = SceneClassProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      windowClass.lpszClassName = "QuilloSceneTest";
      ASSERT_NE(RegisterClassA(&windowClass), 0);
      registered = true;
    }
  }
  void TearDown() override { test_store::Delete(); }

  HWND Create() {
    return CreateWindowExA(0, "QuilloSceneTest", "scene", WS_POPUP, 0, 0, 160, 120, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }
  // The quit request's code, taken from the queue; -1 when none was posted.
  static long long TakeQuit() {
    MSG quit;
    return PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? (long long)quit.wParam : -1;
  }
};

std::string Describe(const Calls& calls) {
  std::string text;
  for (const std::string& call : calls) text += "\n    " + call;
  return text.empty() ? " (nothing)" : text;
}

#define EXPECT_CALLS(expected, actual)                                                    \
  do {                                                                                    \
    const Calls want = expected, got = actual;                                            \
    EXPECT_TRUE(want == got) << "  expected:" << Describe(want) << "\n  actual:" << Describe(got); \
  } while (0)

const char ChooseCall[] =
    "ChoosePixelFormat(size 40 version 1 flags 0x25 type 0 colour 16 alpha 0 accum 0 depth 16 stencil 0 aux 0 "
    "layer 0)";

TEST_F(SceneWindowLife, SetUpFramesOfTwoCountsAndTearDown) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  EXPECT_CALLS((Calls{ChooseCall, "SetPixelFormat(the chosen format)", "wglCreateContext", "wglMakeCurrent(context)",
                      "wglMakeCurrent(context)"}),
               TakeCalls());
  EXPECT_TRUE(IsWindowVisible(window)) << "set-up shows the window";
  EXPECT_EQ(CurrentContext(), Platform.Context);
  EXPECT_EQ(TakeQuit(), -1) << "a good set-up posts no quit request";

  const int32_t start = FrameCounter;
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(FrameCounter, start + 2 * frame) << "two steps per frame: the colour cycle's speed rests on them";
  }
  EXPECT_CALLS(Calls(4, "SwapBuffers"), TakeCalls());
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "never validated: the next paint request follows";

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_CALLS((Calls{"ChangeDisplaySettingsA(NULL, 0)", "wglMakeCurrent(none)", "wglDeleteContext(context)"}),
               TakeCalls());
  EXPECT_EQ(CurrentContext(), nullptr);
  EXPECT_EQ(TakeQuit(), 0);
}

// Without OpenGL or GLU, or any entry of theirs, there is no pixel format to ask for.
// A tear-down after any failure releases only what the set-up got.
TEST_F(SceneWindowLife, EachSetUpFailureShowsOneErrorBoxAndEndsTheLoop) {
  const std::string noFormat = "MessageBoxA(no owner, \"Can't Find A Suitable PixelFormat.\", \"Error\", 0x10)";
  const std::string resetDisplay = "ChangeDisplaySettingsA(NULL, 0)";
  struct Case {
    const char* What;
    const char* OpenGl;    // the files looked up in the system folder
    const char* Glu;
    const char* FailStep;  // the platform call that fails; "" for none
    Calls SetUp, TearDown;
  } const cases[] = {
      {"no opengl32", "quillo-absent.dll", "glu32.dll", "", {noFormat}, {resetDisplay}},
      {"no glu32", "opengl32.dll", "quillo-absent.dll", "", {noFormat}, {resetDisplay}},
      {"no GL entries (glu32 in opengl32's place)", "glu32.dll", "glu32.dll", "", {noFormat}, {resetDisplay}},
      {"no GLU entries (opengl32 in glu32's place)", "opengl32.dll", "opengl32.dll", "", {noFormat}, {resetDisplay}},
      {"ChoosePixelFormat", "opengl32.dll", "glu32.dll", "ChoosePixelFormat", {ChooseCall, noFormat}, {resetDisplay}},
      {"SetPixelFormat", "opengl32.dll", "glu32.dll", "SetPixelFormat",
       {ChooseCall, "SetPixelFormat(the chosen format)",
        "MessageBoxA(no owner, \"Can't Set The PixelFormat.\", \"Error\", 0x10)"},
       {resetDisplay}},
      {"wglCreateContext", "opengl32.dll", "glu32.dll", "wglCreateContext",
       {ChooseCall, "SetPixelFormat(the chosen format)", "wglCreateContext",
        "MessageBoxA(no owner, \"Can't Create A GL Rendering Context.\", \"Error\", 0x10)"},
       {resetDisplay}},
      {"wglMakeCurrent", "opengl32.dll", "glu32.dll", "wglMakeCurrent",
       {ChooseCall, "SetPixelFormat(the chosen format)", "wglCreateContext", "wglMakeCurrent(context)",
        "MessageBoxA(no owner, \"Can't activate GLRC.\", \"Error\", 0x10)"},
       {resetDisplay, "wglMakeCurrent(none)", "wglDeleteContext(context)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Platform = PlatformRecord{};
    Platform.FailStep = c.FailStep;
    UseGlLibraryFiles(c.OpenGl, c.Glu);
    if (*c.FailStep != '\0') {
      ASSERT_NO_FATAL_FAILURE(RecordWglCalls());
    }
    HWND window = Create();
    ASSERT_NE(window, nullptr) << "creation goes on after a failed set-up";
    EXPECT_CALLS(c.SetUp, TakeCalls());
    EXPECT_EQ(TakeQuit(), 0) << "the loop ends with 0";
    EXPECT_EQ(CurrentContext(), nullptr);
    if (*c.FailStep == '\0') {
      EXPECT_EQ(WglFunctions.wglDeleteContext, nullptr) << "the table is left empty";
      EXPECT_EQ(GlFunctions.gluSphere, nullptr) << "the table is left empty";
    }
    const int32_t frames = FrameCounter;
    SendMessageA(window, WM_PAINT, 0, 0);
    EXPECT_EQ(FrameCounter, frames) << "no frame without a scene";
    EXPECT_CALLS(Calls{}, TakeCalls());
    Platform.FailStep = "";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_CALLS(c.TearDown, TakeCalls());
    EXPECT_EQ(TakeQuit(), 0) << "the tear-down's quit request";
  }
}

}  // namespace
