// The scene window procedure's whole life in a real window with real GL: set-up, frames
// on one monitor and on several, tear-down, and each set-up failure. Its calls to GDI, WGL and USER go through
// recording stand-ins, which pass them on to the platform or fail the one step a case
// asks for; message boxes are recorded, not shown; the monitors are the ones a case
// names. The stand-ins take the import entries of this program for GDI and USER (defined
// here) and the loader's tables for WGL and for the GL calls that place a frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#define QUILLO_GL_LOADER_ITSELF  // the names stay the platform's here
#include "host/win32/saver_window.h"
#include "host/win32/scene_window.h"
#include "host/win32/system_gl.h"
#include "host/win32/system_library.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "support/registry_fixture.h"

namespace {

using Calls = std::vector<std::string>;

struct PlatformRecord {
  Calls Log;             // one line per call, in order
  std::string FailStep;  // the one call that is to fail, by name; "" for none
  int ChosenFormat = 0;  // what ChoosePixelFormat answered last
  HGLRC Context = nullptr;  // what wglCreateContext made last
  std::vector<RECT> Monitors;  // what EnumDisplayMonitors reports; empty: the platform's own
  bool EnumFails = false;      // EnumDisplayMonitors reports nothing and answers FALSE
  std::vector<SceneStateRecord> Drawn;  // the scene state at each draw of the backdrop
  int Erases = 0;                       // erase requests the scene window was sent
  int ErasesAtMakeCurrent = 0;          // Erases at the last wglMakeCurrent (set-up's last step)
  std::vector<int> ErasesAtDraw;        // Erases at each draw of the backdrop
  // The driver's WGL extension queries, answered by the case when OwnExtensions is set:
  // each query's list, null for a query the driver does not hand out.
  bool OwnExtensions = false;
  const char* ArbExtensions = nullptr;  // wglGetExtensionsStringARB
  const char* ExtExtensions = nullptr;  // wglGetExtensionsStringEXT
  bool NoSwapIntervalEntry = false;     // wglGetProcAddress("wglSwapIntervalEXT") answers null
  struct WatchedMessage {
    UINT Message;
    const char* Name;
  };
  std::vector<WatchedMessage> Watched;  // messages the window's procedure logs as it gets them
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
  Platform.ErasesAtMakeCurrent = Platform.Erases;
  if (Platform.FailStep == "wglMakeCurrent") return FALSE;
  return Real<decltype(&wglMakeCurrent)>("opengl32.dll", "wglMakeCurrent")(dc, context);
}

// The driver's swap-interval entry, found through the platform's wglGetProcAddress.
decltype(&wglGetProcAddress) RealGetProcAddress = nullptr;
typedef BOOL(WINAPI* SwapIntervalProc)(int);
SwapIntervalProc RealSwapInterval = nullptr;

BOOL WINAPI RecordSwapInterval(int interval) {
  Platform.Log.push_back("wglSwapIntervalEXT(" + std::to_string(interval) + ")");
  return RealSwapInterval(interval);
}
const char* WINAPI RecordArbExtensions(HDC) { return Platform.ArbExtensions; }
const char* WINAPI RecordExtExtensions() { return Platform.ExtExtensions; }

PROC WINAPI RecordGetProcAddress(LPCSTR name) {
  const std::string wanted = name;
  if (wanted == "wglSwapIntervalEXT") {
    RealSwapInterval = reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(RealGetProcAddress(name)));
    if (Platform.NoSwapIntervalEntry || RealSwapInterval == nullptr) return nullptr;
    return reinterpret_cast<PROC>(reinterpret_cast<void*>(RecordSwapInterval));
  }
  if (Platform.OwnExtensions && wanted == "wglGetExtensionsStringARB") {
    if (Platform.ArbExtensions == nullptr) return nullptr;
    return reinterpret_cast<PROC>(reinterpret_cast<void*>(RecordArbExtensions));
  }
  if (Platform.OwnExtensions && wanted == "wglGetExtensionsStringEXT") {
    if (Platform.ExtExtensions == nullptr) return nullptr;
    return reinterpret_cast<PROC>(reinterpret_cast<void*>(RecordExtExtensions));
  }
  return RealGetProcAddress(name);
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

BOOL WINAPI RecordEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
  Platform.Log.push_back("EnumDisplayMonitors");
  if (Platform.EnumFails) return FALSE;
  if (Platform.Monitors.empty())
    return Real<decltype(&EnumDisplayMonitors)>("user32.dll", "EnumDisplayMonitors")(dc, clip, callback, data);
  for (RECT rect : Platform.Monitors)
    if (!callback(reinterpret_cast<HMONITOR>(&rect), nullptr, &rect, data)) break;
  return TRUE;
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
decltype(&EnumDisplayMonitors) __imp_EnumDisplayMonitors = RecordEnumDisplayMonitors;
}

namespace {

// OpenGL is loaded at run time: its WGL entries in the loader's table become the stand-ins.
void RecordWglCalls() {
  ASSERT_TRUE(LoadGlFunctions());
  WglFunctions.wglCreateContext = RecordCreateContext;
  WglFunctions.wglMakeCurrent = RecordMakeCurrent;
  WglFunctions.wglDeleteContext = RecordDeleteContext;
  RealGetProcAddress = Real<decltype(&wglGetProcAddress)>("opengl32.dll", "wglGetProcAddress");
  WglFunctions.wglGetProcAddress = RecordGetProcAddress;
}

// The GL calls that place a frame: viewports, scissor boxes, the window's own clear and
// the projection's aspect, each passed on; and a draw of the scene at each replay of the
// backdrop list (2), with the scene state it draws.
struct PlacementCalls {
  decltype(GlFunctions.glViewport) Viewport;
  decltype(GlFunctions.glScissor) Scissor;
  decltype(GlFunctions.glClear) Clear;
  decltype(GlFunctions.glEnable) Enable;
  decltype(GlFunctions.glDisable) Disable;
  decltype(GlFunctions.glCallList) CallList;
  decltype(GlFunctions.gluPerspective) Perspective;
};
PlacementCalls RealGl;

std::string Box(const char* name, GLint x, GLint y, GLsizei width, GLsizei height) {
  char line[96];
  std::snprintf(line, sizeof line, "%s(%d, %d, %d, %d)", name, x, y, width, height);
  return line;
}
void WINAPI RecordViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  Platform.Log.push_back(Box("glViewport", x, y, width, height));
  RealGl.Viewport(x, y, width, height);
}
void WINAPI RecordScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  Platform.Log.push_back(Box("glScissor", x, y, width, height));
  RealGl.Scissor(x, y, width, height);
}
void WINAPI RecordClear(GLbitfield mask) {
  Platform.Log.push_back(mask == (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) ? "glClear(colour, depth)" : "glClear(other)");
  RealGl.Clear(mask);
}
void WINAPI RecordEnable(GLenum cap) {
  if (cap == GL_SCISSOR_TEST) Platform.Log.push_back("glEnable(scissor)");
  RealGl.Enable(cap);
}
void WINAPI RecordDisable(GLenum cap) {
  if (cap == GL_SCISSOR_TEST) Platform.Log.push_back("glDisable(scissor)");
  RealGl.Disable(cap);
}
void WINAPI RecordCallList(GLuint list) {
  if (list == 2) {
    Platform.Log.push_back("draw");
    Platform.Drawn.push_back(SceneState);
    Platform.ErasesAtDraw.push_back(Platform.Erases);
  }
  RealGl.CallList(list);
}
void WINAPI RecordPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  char line[64];
  std::snprintf(line, sizeof line, "gluPerspective(aspect %.4f)", aspect);
  Platform.Log.push_back(line);
  RealGl.Perspective(fovy, aspect, zNear, zFar);
}

void RecordPlacement() {
  if (GlFunctions.glViewport == RecordViewport) return;  // recording already
  RealGl = {GlFunctions.glViewport, GlFunctions.glScissor, GlFunctions.glClear, GlFunctions.glEnable,
            GlFunctions.glDisable, GlFunctions.glCallList, GlFunctions.gluPerspective};
  GlFunctions.glViewport = RecordViewport;
  GlFunctions.glScissor = RecordScissor;
  GlFunctions.glClear = RecordClear;
  GlFunctions.glEnable = RecordEnable;
  GlFunctions.glDisable = RecordDisable;
  GlFunctions.glCallList = RecordCallList;
  GlFunctions.gluPerspective = RecordPerspective;
}
void StopRecordingPlacement() {
  if (GlFunctions.glViewport != RecordViewport) return;
  GlFunctions.glViewport = RealGl.Viewport;
  GlFunctions.glScissor = RealGl.Scissor;
  GlFunctions.glClear = RealGl.Clear;
  GlFunctions.glEnable = RealGl.Enable;
  GlFunctions.glDisable = RealGl.Disable;
  GlFunctions.glCallList = RealGl.CallList;
  GlFunctions.gluPerspective = RealGl.Perspective;
}

bool SameState(const SceneStateRecord& a, const SceneStateRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

HGLRC CurrentContext() { return Real<decltype(&wglGetCurrentContext)>("opengl32.dll", "wglGetCurrentContext")(); }

// The run's state as the scene layer sees it; the saver's own rules are not applied here.
SaverWindow TestSaver = NewSaverWindow();

LRESULT CALLBACK SceneClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) TestSaver.Window = window;  // as the saver's class procedure keeps it
  if (message == WM_ERASEBKGND) ++Platform.Erases;
  for (const PlatformRecord::WatchedMessage& watched : Platform.Watched)
    if (message == watched.Message)
      Platform.Log.push_back(std::string(watched.Name) + "(" + std::to_string(wParam) + ")");
  LRESULT result = 0;
  if (SceneWindowMessage(TestSaver, window, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

// `steps` frames through the frame loop on the window's own target, unpaced (one frame
// per step, no clock); the hold after the last step ends the run. Answers the loop's code.
int DrawFrames(int64_t steps) {
  FrameTarget target = SceneFrameTarget(TestSaver);
  target.Wait = [](void*, int64_t until) {
    if (until < 0) PostQuitMessage(0);  // the hold: nothing more will be drawn
  };
  return RunFrameLoop(target, {.Steps = steps, .Unpaced = true});
}

// A window of the saver's class style (its own DC, which the GL context keeps) whose
// procedure is the scene's. As a preview, so that no dismissal rule closes it.
class SceneWindowLife : public ::testing::Test {
 protected:
  void SetUp() override {
    test_store::Delete();
    TestSaver = NewSaverWindow();
    TestSaver.Preview = true;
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

  HWND Create(int left = 0, int top = 0) {
    return CreateWindowExA(0, "QuilloSceneTest", "scene", WS_POPUP, left, top, 160, 120, nullptr, nullptr,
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

Calls Then(Calls first, const Calls& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

const char ChooseCall[] =
    "ChoosePixelFormat(size 40 version 1 flags 0x25 type 0 colour 16 alpha 0 accum 0 depth 16 stencil 0 aux 0 "
    "layer 0)";

// Set-up as the driver here answers: Wine lists WGL_EXT_swap_control.
TEST_F(SceneWindowLife, SetUpFramesOfTwoCountsAndTearDown) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  EXPECT_CALLS((Calls{ChooseCall, "SetPixelFormat(the chosen format)", "wglCreateContext", "wglMakeCurrent(context)",
                      "wglSwapIntervalEXT(1)", "wglMakeCurrent(context)"}),
               TakeCalls());
  EXPECT_TRUE(IsWindowVisible(window)) << "set-up shows the window";
  EXPECT_EQ(CurrentContext(), Platform.Context);
  EXPECT_EQ(TakeQuit(), -1) << "a good set-up posts no quit request";

  const int32_t start = FrameCounter;
  EXPECT_EQ(DrawFrames(4), 0) << "the quit request's code";
  EXPECT_EQ(FrameCounter, start + 2 * 4) << "two steps per frame: the colour cycle's speed rests on them";
  EXPECT_CALLS(Calls(4, "SwapBuffers"), TakeCalls());
  EXPECT_EQ(TestSaver.Surface.ShownStep, 4);

  // A paint request is validated, drawing nothing itself: the next frame draws the
  // state shown again, advancing nothing.
  InvalidateRect(window, nullptr, FALSE);
  EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "validated: no flood of paint requests";
  EXPECT_EQ(TestSaver.Surface.ShownStep, -1) << "what was painted over is drawn again";
  EXPECT_CALLS(Calls{}, TakeCalls());
  EXPECT_EQ(FrameCounter, start + 2 * 4);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_CALLS((Calls{"ChangeDisplaySettingsA(NULL, 0)", "wglMakeCurrent(none)", "wglDeleteContext(context)"}),
               TakeCalls());
  EXPECT_EQ(CurrentContext(), nullptr);
  EXPECT_EQ(TakeQuit(), 0);
}

// One swap per display refresh, asked once the context is current, and only of a driver
// that lists WGL_EXT_swap_control (by either query, the ARB one first); an entry handed
// out without the listing is not used, and a listing without the entry asks nothing.
TEST_F(SceneWindowLife, AsksForOneSwapPerRefreshWhereTheDriverListsIt) {
  const Calls before = {ChooseCall, "SetPixelFormat(the chosen format)", "wglCreateContext", "wglMakeCurrent(context)"};
  const Calls asked = {"wglSwapIntervalEXT(1)"};
  struct Case {
    const char* What;
    const char* Arb;  // the queries' lists; nullptr: no such query
    const char* Ext;
    bool NoEntry;
    Calls Asked;
  } const cases[] = {
      {"listed by the ARB query", "WGL_ARB_pixel_format WGL_EXT_swap_control WGL_ARB_multisample", nullptr, false,
       asked},
      {"listed by the EXT query, no ARB query", nullptr, "WGL_EXT_swap_control", false, asked},
      {"only a longer name listed", "WGL_EXT_swap_control_tear", "WGL_EXT_swap_control_tear", false, {}},
      {"no query at all", nullptr, nullptr, false, {}},
      {"listed without the entry", "WGL_EXT_swap_control", nullptr, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Platform = PlatformRecord{};
    Platform.OwnExtensions = true;
    Platform.ArbExtensions = c.Arb;
    Platform.ExtExtensions = c.Ext;
    Platform.NoSwapIntervalEntry = c.NoEntry;
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    EXPECT_CALLS(Then(Then(before, c.Asked), {"wglMakeCurrent(context)"}), TakeCalls());
    EXPECT_EQ(TakeQuit(), -1) << "a good set-up posts no quit request";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TakeQuit(), 0);
  }
}

// Input and posted messages already waiting when a frame falls due are all handled
// before it is drawn, each frame: one message a frame would leave input waiting behind
// frames on a loaded machine.
TEST_F(SceneWindowLife, MessagesAlreadyWaitingAreAllHandledBeforeTheNextFrame) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  Platform.Watched = {{WM_KEYDOWN, "WM_KEYDOWN"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_APP + 1, "WM_APP+1"}};
  struct Posted {
    UINT Message;
    WPARAM wParam;
    const char* Logged;
  } const rounds[2][4] = {
      {{WM_KEYDOWN, 'A', "WM_KEYDOWN(65)"}, {WM_LBUTTONDOWN, MK_LBUTTON, "WM_LBUTTONDOWN(1)"},
       {WM_APP + 1, 7, "WM_APP+1(7)"}, {WM_KEYDOWN, 'B', "WM_KEYDOWN(66)"}},
      {{WM_APP + 1, 8, "WM_APP+1(8)"}, {WM_KEYDOWN, 'C', "WM_KEYDOWN(67)"}, {WM_APP + 1, 9, "WM_APP+1(9)"},
       {WM_LBUTTONDOWN, MK_LBUTTON, "WM_LBUTTONDOWN(1)"}},
  };
  for (const auto& round : rounds) {
    Calls expected;
    for (const Posted& p : round) {
      ASSERT_TRUE(PostMessageA(window, p.Message, p.wParam, 0));
      expected.push_back(p.Logged);
    }
    TakeCalls();
    EXPECT_EQ(DrawFrames(1), 0);
    expected.push_back("SwapBuffers");
    EXPECT_CALLS(expected, TakeCalls());
  }
  EXPECT_TRUE(DestroyWindow(window));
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
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "validated all the same";
    EXPECT_FALSE(SceneFrameTarget(TestSaver).Surface(&TestSaver, 0).Ready) << "no surface to draw on";
    EXPECT_EQ(FrameCounter, frames) << "no frame without a scene";
    EXPECT_CALLS(Calls{}, TakeCalls());
    Platform.FailStep = "";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_CALLS(c.TearDown, TakeCalls());
    EXPECT_EQ(TakeQuit(), 0) << "the tear-down's quit request";
  }
}

// The full-screen saver on several monitors: per frame the whole window is cleared once,
// then each monitor gets its own projection, viewport and scissor box and one draw, the
// first advancing the scene and the others drawing the same state; one swap. The layout
// is taken at the first frame and again only after WM_DISPLAYCHANGE or a change of
// "Monitors"; one monitor, "Monitors" 0 and the preview draw one scene over the window.
class SceneWindowMonitors : public SceneWindowLife {
 protected:
  void SetUp() override {
    SceneWindowLife::SetUp();
    TestSaver.Preview = false;
  }
  void TearDown() override {
    StopRecordingPlacement();
    SceneWindowLife::TearDown();
  }
  // A set-up window with the placement recorded from here on; its set-up calls dropped.
  HWND CreateRecorded(int left = 0, int top = 0) {
    HWND window = Create(left, top);
    if (window == nullptr) return nullptr;
    RecordPlacement();
    TakeCalls();
    return window;
  }
  // One frame after a paint request, as when the window is uncovered.
  static void Paint(HWND window) {
    EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(DrawFrames(1), 0);
  }
};

// A 160 x 120 window over a monitor of 100 x 120 and one of 60 x 80 beside it, 40 pixels
// lower: a gap above the second that no monitor shows.
const std::vector<RECT> TwoMonitors = {{0, 0, 100, 120}, {100, 40, 160, 120}};
const Calls TwoMonitorFrame = {
    "glDisable(scissor)", "glClear(colour, depth)", "glEnable(scissor)",
    "glViewport(0, 0, 100, 120)", "gluPerspective(aspect 0.8333)", "glViewport(0, 0, 100, 120)",
    "glScissor(0, 0, 100, 120)", "draw",
    "glViewport(0, 0, 60, 80)", "gluPerspective(aspect 0.7500)", "glViewport(100, 0, 60, 80)",
    "glScissor(100, 0, 60, 80)", "draw", "glDisable(scissor)",
    "SwapBuffers"};
const Calls OneSceneFrame = {"glDisable(scissor)", "glViewport(0, 0, 160, 120)", "gluPerspective(aspect 1.3333)",
                             "draw", "SwapBuffers"};

TEST_F(SceneWindowMonitors, EachFrameDrawsOnceOnEveryMonitorAndAdvancesOnce) {
  Platform.Monitors = TwoMonitors;
  HWND window = CreateRecorded();
  ASSERT_NE(window, nullptr);
  const int32_t start = FrameCounter;
  Paint(window);
  Calls first = {"EnumDisplayMonitors"};
  first.insert(first.end(), TwoMonitorFrame.begin(), TwoMonitorFrame.end());
  EXPECT_CALLS(first, TakeCalls());
  EXPECT_EQ(FrameCounter, start + 2) << "two steps per frame, whatever the number of monitors";
  for (int frame = 2; frame <= 3; ++frame) {
    Paint(window);
    EXPECT_CALLS(TwoMonitorFrame, TakeCalls());
    EXPECT_EQ(FrameCounter, start + 2 * frame);
  }
  ASSERT_EQ(Platform.Drawn.size(), 6u);
  for (size_t frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(SameState(Platform.Drawn[2 * frame], Platform.Drawn[2 * frame + 1]))
        << "frame " << frame << ": the second monitor shows the state the first showed";
    if (frame > 0) {
      EXPECT_FALSE(SameState(Platform.Drawn[2 * frame - 1], Platform.Drawn[2 * frame]))
          << "frame " << frame << " advanced the scene";
    }
  }
  EXPECT_TRUE(DestroyWindow(window));
}

// Monitors are placed against the window's own corner, wherever the window lies (left
// of or above the primary monitor, the virtual screen starts at negative coordinates).
TEST_F(SceneWindowMonitors, TheWindowsOriginIsSubtracted) {
  Platform.Monitors = {{-300, -200, -200, -80}, {-200, -160, -140, -80}};  // TwoMonitors moved by -300, -200
  HWND window = CreateRecorded(-300, -200);
  ASSERT_NE(window, nullptr);
  Paint(window);
  Calls first = {"EnumDisplayMonitors"};
  first.insert(first.end(), TwoMonitorFrame.begin(), TwoMonitorFrame.end());
  EXPECT_CALLS(first, TakeCalls());
  EXPECT_TRUE(DestroyWindow(window));
}

// The frame of one scene over the window: the window's viewport and projection, no
// scissor box and no clear of the whole (the backdrop's own clear covers it).
TEST_F(SceneWindowMonitors, OneSceneOverTheWindowIsTodaysFrame) {
  struct Case {
    const char* What;
    std::vector<RECT> Monitors;
    const char* MonitorsValue;  // nullptr: none stored
    bool Preview;
    bool Enumerated;            // the layout asked for the monitors
  } const cases[] = {
      {"one monitor", {{0, 0, 160, 120}}, nullptr, false, true},
      {"two mirrored monitors", {{0, 0, 160, 120}, {0, 0, 160, 120}}, "1", false, true},
      {"Monitors 0", TwoMonitors, "0", false, false},
      {"the preview", TwoMonitors, nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_store::Delete();
    if (c.MonitorsValue != nullptr) test_store::WriteDword("Monitors", uint32_t(atoi(c.MonitorsValue)));
    Platform.Monitors = c.Monitors;
    TestSaver.Preview = c.Preview;
    HWND window = CreateRecorded();
    ASSERT_NE(window, nullptr);
    Paint(window);
    Paint(window);
    Calls expected = c.Enumerated ? Calls{"EnumDisplayMonitors"} : Calls{};
    for (int frame = 0; frame < 2; ++frame) expected.insert(expected.end(), OneSceneFrame.begin(), OneSceneFrame.end());
    EXPECT_CALLS(expected, TakeCalls());
    StopRecordingPlacement();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TakeQuit(), 0) << "the tear-down's quit request, taken before the next window's frames";
  }
}

TEST_F(SceneWindowMonitors, DisplayChangeTakesTheNewLayoutAtTheNextFrame) {
  Platform.Monitors = {{0, 0, 160, 120}};
  HWND window = CreateRecorded();
  ASSERT_NE(window, nullptr);
  Paint(window);
  EXPECT_CALLS(Then({"EnumDisplayMonitors"}, OneSceneFrame), TakeCalls());

  // A second monitor arrives: nothing changes until the platform says so.
  Platform.Monitors = TwoMonitors;
  Paint(window);
  EXPECT_CALLS(OneSceneFrame, TakeCalls());
  SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(160, 120));
  EXPECT_CALLS(Calls{}, TakeCalls());  // taken at the next frame, not in the message
  Paint(window);
  Calls both = {"EnumDisplayMonitors"};
  both.insert(both.end(), TwoMonitorFrame.begin(), TwoMonitorFrame.end());
  EXPECT_CALLS(both, TakeCalls());

  // Back to one: the window's own viewport and projection, no scissor box.
  Platform.Monitors = {{0, 0, 160, 120}};
  SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(160, 120));
  Paint(window);
  EXPECT_CALLS(Then({"EnumDisplayMonitors"}, OneSceneFrame), TakeCalls());

  // No monitor reported at all: one scene over the window.
  Platform.EnumFails = true;
  SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(160, 120));
  Paint(window);
  EXPECT_CALLS(Then({"EnumDisplayMonitors"}, OneSceneFrame), TakeCalls());
  EXPECT_TRUE(DestroyWindow(window));
}

// "Monitors" is followed like the settings: a change shows at the next frame.
TEST_F(SceneWindowMonitors, AChangedMonitorsValueShowsAtTheNextFrame) {
  Platform.Monitors = TwoMonitors;
  test_store::WriteDword("Monitors", 0);
  HWND window = CreateRecorded();
  ASSERT_NE(window, nullptr);
  Paint(window);
  EXPECT_CALLS(OneSceneFrame, TakeCalls());
  test_store::WriteDword("Monitors", 1);
  Paint(window);
  Calls both = {"EnumDisplayMonitors"};
  both.insert(both.end(), TwoMonitorFrame.begin(), TwoMonitorFrame.end());
  EXPECT_CALLS(both, TakeCalls());
  test_store::WriteDword("Monitors", 0);
  Paint(window);
  EXPECT_CALLS(OneSceneFrame, TakeCalls());
  EXPECT_TRUE(DestroyWindow(window));
}

// The set-up seeds from the clock before it builds the initial state: the first frame
// shows the state that the clock's seed gives, not one built from whatever the source
// held before the window was made.
using SceneWindowStart = SceneWindowMonitors;
TEST_F(SceneWindowStart, TheFirstFrameShowsTheStateOfTheClocksSeed) {
  TestSaver.Preview = true;  // one scene, no dismissal rule
  for (int attempt = 0; attempt < 3; ++attempt) {
    SeedScene(12345);  // the source before the window: any seed but the clock's
    // A free fork keeps its vertices through a set-up; the colours follow the settings.
    const SceneStateRecord earlier = SceneState;
    const std::time_t second = std::time(nullptr);
    HWND window = CreateRecorded();
    ASSERT_NE(window, nullptr);
    const int32_t counter = FrameCounter;
    // The set-up's last step makes the context current again, after SetUpScene.
    const int erasesAtSetUp = Platform.ErasesAtMakeCurrent;
    Platform.Drawn.clear();
    Platform.ErasesAtDraw.clear();
    EXPECT_EQ(DrawFrames(1), 0);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TakeQuit(), 0);
    if (std::time(nullptr) != second) continue;  // crossed a second: the seed is unknown
    ASSERT_EQ(Platform.Drawn.size(), 1u);
    // The first frame as the state printer makes it: the clock's seed, the initial
    // state, one step. An erase request the platform sends once the state is built (an
    // expose of the new window, even while it is being made) reseeds the source again
    // before that step, as it does in the saver.
    SeedSceneFromClock(0);
    std::memcpy(SceneState.Bolts, earlier.Bolts, sizeof earlier.Bolts);
    std::memcpy(SceneState.Forks, earlier.Forks, sizeof earlier.Forks);
    SetUpSceneState();
    if (Platform.ErasesAtDraw[0] > erasesAtSetUp) SeedSceneFromClock(0);
    FrameCounter = counter;
    AdvanceScene();
    EXPECT_TRUE(SameState(SceneState, Platform.Drawn[0])) << "the first frame was built from another seed";
    return;
  }
  FAIL() << "the clock kept crossing seconds";
}

}  // namespace
