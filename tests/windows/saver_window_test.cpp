// The saver window's message handling, as window-message conformance tests: the real
// class procedure and dismissal rules in a real saver run, with a recording stand-in
// for the scene layer (RecordingScene, handed to RunSaver). Each test is its own
// process, as a saver is: one run per process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/win32/password.h"
#include "host/win32/platform.h"
#include "support/child_process.h"
#include "support/saver_run.h"

namespace {

// The program loads kernel32 by its system-folder path for the single-instance check.
// With KernelBeforeVista set, that load gets a stand-in of a kernel32 from before
// Vista, without QueryFullProcessImageNameA; every other load goes through as asked.
bool KernelBeforeVista = false;

HMODULE WINAPI RecordLoadLibraryEx(LPCSTR file, HANDLE reserved, DWORD flags) {
  static const auto real = reinterpret_cast<decltype(&LoadLibraryExA)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryExA")));
  const std::string name(file != nullptr ? file : "");
  const size_t base = name.find_last_of('\\') + 1;
  if (KernelBeforeVista && lstrcmpiA(name.c_str() + base, "KERNEL32.DLL") == 0)
    return real("quillo-kernel32-before-vista.dll", reserved, flags);
  return real(file, reserved, flags);
}
}  // namespace

extern "C" {
decltype(&LoadLibraryExA) __imp_LoadLibraryExA = RecordLoadLibraryEx;
}

namespace {

MessageLog ParentLog;  // what the preview parent receives

const std::set<UINT> InputAndSystem = {
    WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
    WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MOUSEWHEEL, WM_ACTIVATEAPP, WM_POWER, WM_POWERBROADCAST,
    WM_SYSCOMMAND, WM_SETTEXT, WM_HELP, WM_CONTEXTMENU, WM_TIMER};

TEST_F(SaverRun, FullScreenDismissalTable) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, InputAndSystem));
  const LoggedMessage close{WM_CLOSE, 0};
  RunTable({
      {"key press closes", WM_KEYDOWN, 'A', {{WM_KEYDOWN, 'A'}, close}},
      {"system key press closes", WM_SYSKEYDOWN, VK_MENU, {{WM_SYSKEYDOWN, VK_MENU}, close}},
      {"left button closes", WM_LBUTTONDOWN, MK_LBUTTON, {{WM_LBUTTONDOWN, MK_LBUTTON}, close}},
      {"right button closes", WM_RBUTTONDOWN, MK_RBUTTON, {{WM_RBUTTONDOWN, MK_RBUTTON}, close}},
      {"middle button closes", WM_MBUTTONDOWN, MK_MBUTTON, {{WM_MBUTTONDOWN, MK_MBUTTON}, close}},
      {"key release does not", WM_KEYUP, 'A', {{WM_KEYUP, 'A'}}},
      {"system key release does not", WM_SYSKEYUP, VK_MENU, {{WM_SYSKEYUP, VK_MENU}}},
      {"button release does not", WM_LBUTTONUP, 0, {{WM_LBUTTONUP, 0}}},
      {"double-click does not", WM_LBUTTONDBLCLK, MK_LBUTTON, {{WM_LBUTTONDBLCLK, MK_LBUTTON}}},
      {"wheel does not", WM_MOUSEWHEEL, WPARAM(120) << 16, {{WM_MOUSEWHEEL, WPARAM(120) << 16}}},
      {"activation does not", WM_ACTIVATEAPP, TRUE, {{WM_ACTIVATEAPP, TRUE}}},
      {"deactivation closes", WM_ACTIVATEAPP, FALSE, {{WM_ACTIVATEAPP, FALSE}, close}},
      {"power 1 does not", WM_POWER, 1, {{WM_POWER, 1}}},
      {"power 2 does not", WM_POWER, 2, {{WM_POWER, 2}}},
      {"critical resume closes", WM_POWER, PWR_CRITICALRESUME, {{WM_POWER, PWR_CRITICALRESUME}, close}},
      {"power broadcast closes", WM_POWERBROADCAST, 0, {{WM_POWERBROADCAST, 0}, close}},
      {"power broadcast closes, any wParam", WM_POWERBROADCAST, 7, {{WM_POWERBROADCAST, 7}, close}},
      {"SC_SCREENSAVE dropped", WM_SYSCOMMAND, SC_SCREENSAVE, {}},
      {"SC_NEXTWINDOW dropped", WM_SYSCOMMAND, SC_NEXTWINDOW, {}},
      {"SC_PREVWINDOW dropped", WM_SYSCOMMAND, SC_PREVWINDOW, {}},
      {"low bits make another command", WM_SYSCOMMAND, SC_SCREENSAVE | 2, {{WM_SYSCOMMAND, SC_SCREENSAVE | 2}}},
      {"SC_KEYMENU goes on", WM_SYSCOMMAND, SC_KEYMENU, {{WM_SYSCOMMAND, SC_KEYMENU}}},
      {"help goes on in full screen", WM_HELP, 0, {{WM_HELP, 0}}},
      {"timer goes on", WM_TIMER, 5, {{WM_TIMER, 5}}},
  });
  // The title never changes, and WM_SETTEXT never reaches the scene.
  EXPECT_EQ(CompareSequences({}, Deliver(WM_SETTEXT, 0, LPARAM("Other"))), "");
  char title[64] = {};
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Screen Saver");
  EXPECT_EQ(SendMessageA(window_, WM_SETTEXT, 0, LPARAM("Other")), 0);
  EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(Finish(), 0);
}

TEST_F(SaverRun, FullScreenWindowShape) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {}));
  RECT screen;
  HDC dc = GetDC(nullptr);
  GetClipBox(dc, &screen);
  ReleaseDC(nullptr, dc);
  RECT rect;
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.left, screen.left);
  EXPECT_EQ(rect.top, screen.top);
  EXPECT_EQ(rect.right, screen.right);
  EXPECT_EQ(rect.bottom, screen.bottom);
  char name[64] = {};
  GetClassNameA(window_, name, sizeof name);
  EXPECT_STREQ(name, "WindowsScreenSaverClass");
  EXPECT_EQ(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  EXPECT_EQ(GetClassLongA(window_, GCL_STYLE), CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC);
  EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), window_);
  EXPECT_EQ(Finish(), 0);
}

// The full-screen saver takes the cursor shape away when it is made, before every frame
// and whenever the platform asks for a shape; a preview leaves it alone.
struct CursorCase {
  const char* What;
  UINT Message;
  WPARAM wParam;
  LPARAM lParam;
  bool HiddenFullScreen;
};
const CursorCase CursorCases[] = {
    {"paint request", WM_PAINT, 0, 0, true},
    {"shape request", WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), true},
    {"window shown", WM_SHOWWINDOW, TRUE, 0, true},
    {"window hidden", WM_SHOWWINDOW, FALSE, 0, false},
    {"key release", WM_KEYUP, 'A', 0, false},
};

TEST_F(SaverRun, FullScreenHidesTheCursorShape) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {}));
  EXPECT_EQ(Scene.CursorAtCreate.load(), nullptr) << "hidden when the window is made";
  for (const CursorCase& c : CursorCases)
    EXPECT_EQ(HidesTheCursor(c.Message, c.wParam, c.lParam), c.HiddenFullScreen) << c.What;
  EXPECT_EQ(Finish(), 0);
}

TEST_F(SaverRun, KeyPressEndsTheRunWithZero) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {WM_KEYDOWN, WM_DESTROY}));
  Scene.SwallowCloses = false;
  SendMessageA(window_, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_EQ(WaitForSingleObject(thread_, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(CompareSequences({{WM_KEYDOWN, VK_SPACE}, {WM_CLOSE, 0}, {WM_DESTROY, 0}}, Scene.Log.Take()), "");
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(Finish(), 0);
}

// The mouse-move rule reads the cursor, not the message: moves add up from the
// reference until they pass 4 pixels, and a close makes the cursor the new reference.
TEST_F(SaverRun, MouseMoveThreshold) {
  ASSERT_TRUE(MoveCursor(200, 200));
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {WM_MOUSEMOVE}));
  struct Move { int x, y; bool closes; } moves[] = {
      {200, 200, false},  // unchanged position (Wine sends one such move on showing)
      {201, 200, false}, {202, 200, false}, {203, 200, false}, {204, 200, false},  // distance 4 holds
      {205, 200, true},                                                             // 5 closes
      {208, 200, false}, {205, 200, false},  // 3 right and back: distance 0 from the new reference
      {206, 201, false}, {207, 202, false},  // 2 right and 2 down: 4
      {207, 203, true},                      // 5
      {207, 203, false},
  };
  for (const Move& m : moves) {
    ASSERT_TRUE(MoveCursor(m.x, m.y));
    MessageSequence expected = {{WM_MOUSEMOVE, 0}};
    if (m.closes) expected.push_back({WM_CLOSE, 0});
    // Wine may post real motion for the warp as well; the rule reads the cursor, so
    // every copy answers alike, and only the first is kept.
    MessageSequence actual = Deliver(WM_MOUSEMOVE);
    Settle();
    for (const LoggedMessage& late : Scene.Log.Take()) actual.push_back(late);
    bool seen = false;
    MessageSequence firstMove;
    for (const LoggedMessage& l : actual)
      if (l.message != WM_MOUSEMOVE || !seen) firstMove.push_back(l), seen |= l.message == WM_MOUSEMOVE;
    EXPECT_EQ(CompareSequences(expected, firstMove), "") << "cursor at " << m.x << "," << m.y;
  }
  EXPECT_EQ(Finish(), 0);
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU || message == WM_HELP) {
    EXPECT_EQ(HWND(wParam), window) << "wParam carries the parent's own handle";
    EXPECT_EQ(lParam, MAKELPARAM(30, 40));
    ParentLog.Add(message, 0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(SaverRun, PreviewIgnoresInputAndPassesTheContextMenuOn) {
  ASSERT_TRUE(RegisterTestClass("PreviewParent", ParentProc));
  HWND parent = CreateWindowExA(0, "PreviewParent", "display settings", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                300, 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  std::set<UINT> recorded = InputAndSystem;
  recorded.insert(WM_MOUSEMOVE);  // nothing closes a preview, so real motion cannot confuse the log
  ASSERT_NO_FATAL_FAILURE(Start(parent, recorded));

  RECT client, child;
  GetClientRect(parent, &client);
  GetClientRect(window_, &child);
  EXPECT_EQ(child.right, client.right);
  EXPECT_EQ(child.bottom, client.bottom);
  EXPECT_EQ(GetParent(window_), parent);
  EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  EXPECT_TRUE(LastSaverRun().Preview);

  ASSERT_TRUE(MoveCursor(20, 20));
  RunTable({
      {"key press", WM_KEYDOWN, 'A', {{WM_KEYDOWN, 'A'}}},
      {"left button", WM_LBUTTONDOWN, 0, {{WM_LBUTTONDOWN, 0}}},
      {"right button", WM_RBUTTONDOWN, 0, {{WM_RBUTTONDOWN, 0}}},
      {"deactivation", WM_ACTIVATEAPP, FALSE, {{WM_ACTIVATEAPP, FALSE}}},
      {"critical resume", WM_POWER, PWR_CRITICALRESUME, {{WM_POWER, PWR_CRITICALRESUME}}},
      {"power broadcast", WM_POWERBROADCAST, 0, {{WM_POWERBROADCAST, 0}}},
      {"SC_SCREENSAVE goes on", WM_SYSCOMMAND, SC_SCREENSAVE, {{WM_SYSCOMMAND, SC_SCREENSAVE}}},
  });
  ASSERT_TRUE(MoveCursor(120, 120));
  EXPECT_EQ(CompareSequences({{WM_MOUSEMOVE, 0}}, Deliver(WM_MOUSEMOVE)), "") << "a far move";

  // Context menu: answered 1, passed to the parent. Help: answered 1, not passed on,
  // since its lParam is an address in this process.
  EXPECT_EQ(SendMessageA(window_, WM_CONTEXTMENU, WPARAM(window_), MAKELPARAM(30, 40)), 1);
  EXPECT_EQ(SendMessageA(window_, WM_HELP, 0, MAKELPARAM(30, 40)), 1);
  Settle();  // dispatches the parent's posted messages too
  EXPECT_EQ(CompareSequences({{WM_CONTEXTMENU, 0}}, ParentLog.Take()), "");
  EXPECT_EQ(CompareSequences({}, Scene.Log.Take()), "") << "neither reaches the scene";
  for (const CursorCase& c : CursorCases)
    EXPECT_FALSE(HidesTheCursor(c.Message, c.wParam, c.lParam)) << "a preview keeps the cursor shape: " << c.What;

  char title[64] = {};
  SendMessageA(window_, WM_SETTEXT, 0, LPARAM("Other"));
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Preview");
  EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), nullptr) << "a preview is not a saver";

  // The preview ends when its parent goes.
  DestroyWindow(parent);
  ASSERT_EQ(WaitPumping(thread_, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(Finish(), 0);
}

TEST_F(SaverRun, AfterAnAcceptedCloseNothingButTeardownReachesTheScene) {
  // Accepted as the window is made, so no paint of the start races the flag.
  Scene.AcceptCloseAtCreate = true;
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_TIMER, WM_PAINT, WM_DESTROY}));
  RunTable({
      {"key press", WM_KEYDOWN, 'A', {}},
      {"button", WM_LBUTTONDOWN, 0, {}},
      {"mouse move", WM_MOUSEMOVE, 0, {}},
      {"timer", WM_TIMER, 1, {}},
  });
  InvalidateRect(window_, nullptr, FALSE);
  EXPECT_EQ(CompareSequences({}, Deliver(WM_NULL)), "") << "paint is validated without drawing";
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));
  Scene.SwallowCloses = false;
  PostMessageA(window_, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread_, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(CompareSequences({{WM_CLOSE, 0}, {WM_DESTROY, 0}}, Scene.Log.Take()), "");
  EXPECT_EQ(Finish(), 0);
}

TEST(SingleInstance, ASecondFullScreenStartRaisesTheFirst) {
  ASSERT_TRUE(RegisterTestClass("WindowsScreenSaverClass", DefWindowProcA));
  HWND first = CreateWindowExA(0, "WindowsScreenSaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(first, nullptr);
  HWND decoy = CreateWindowExA(0, "STATIC", "decoy", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  SetForegroundWindow(decoy);
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), 0);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(WaitForSingleObject(Scene.Created, 0), WAIT_TIMEOUT) << "no window was created";
  DestroyWindow(decoy);
  DestroyWindow(first);
}

// Any program can hold a window of the saver's class and title without showing it: that
// is no running saver, whether or not a shown one is found behind it.
TEST(SingleInstance, AHiddenOneDoesNotCount) {
  ASSERT_TRUE(RegisterTestClass("WindowsScreenSaverClass", DefWindowProcA));
  HWND shown = CreateWindowExA(0, "WindowsScreenSaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND hidden = CreateWindowExA(0, "WindowsScreenSaverClass", "Screen Saver", WS_POPUP, 0, 0, 50, 50, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), hidden) << "the hidden one comes first";
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), 0);
  EXPECT_EQ(GetForegroundWindow(), shown);
  DestroyWindow(shown);
  // Only the hidden one left: the run goes on to register the class, which this test
  // holds, so it makes no window and reports it.
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), -1);
  DestroyWindow(hidden);
}

// A shown window of the saver's class and title that another program made, 1 x 1 and
// off the screen, as any program can: the e2e host, in a process of its own.
class ForeignSaverWindow {
 public:
  ForeignSaverWindow() : host_("quillo-e2e-host.exe --saver -5000 -5000 1 1") {
    // Its first line, "hwnd=N client=...", arrives a few bytes at a time.
    std::string line, part;
    while (line.find('\n') == std::string::npos && !(part = host_.ReadSome()).empty()) line += part;
    if (line.rfind("hwnd=", 0) == 0) window_ = HWND(uintptr_t(std::strtoul(line.c_str() + 5, nullptr, 10)));
    if (window_ != nullptr) return;
    if (!host_.Started()) {
      why_ = "the host did not start: CreateProcess error " + std::to_string(host_.StartError());
      return;
    }
    const DWORD code = host_.Wait(5000);
    why_ = "the host printed \"" + line + "\" and " +
           (code == STILL_ACTIVE ? std::string("is still running") : "ended with " + std::to_string(code));
  }
  ~ForeignSaverWindow() {
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (host_.Wait(5000) == STILL_ACTIVE) host_.Terminate();  // it holds this test's output
  }
  HWND Window() const { return window_; }
  // Why there is no window, when there is none.
  const std::string& Why() const { return why_; }

 private:
  ChildProcess host_;
  HWND window_ = nullptr;
  std::string why_;
};

// Only a window of this same program file is a running saver. Where the platform cannot
// say which program a window runs (no QueryFullProcessImageNameA before Vista), a shown
// one counts, as it always did.
TEST(SingleInstance, AShownOneOfAnotherProgramCountsOnlyWhereNoProgramCanBeTold) {
  ASSERT_TRUE(RegisterTestClass("WindowsScreenSaverClass", DefWindowProcA));
  ForeignSaverWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr) << foreign.Why();
  ASSERT_TRUE(IsWindowVisible(foreign.Window()));
  HWND front = CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  SetForegroundWindow(front);
  // Not this program's: the run goes on to register the class, which this test holds,
  // so it makes no window and reports it.
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), -1);
  EXPECT_NE(GetForegroundWindow(), foreign.Window()) << "another program's window was raised";
  KernelBeforeVista = true;
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), 0) << "before Vista a shown one still counts";
  // The other process takes the activation in its own time.
  for (DWORD waited = 0; waited < 5000 && GetForegroundWindow() != foreign.Window(); waited += 10) Sleep(10);
  EXPECT_EQ(GetForegroundWindow(), foreign.Window()) << "it is raised";
  KernelBeforeVista = false;
  DestroyWindow(front);
}

TEST(SingleInstance, APreviewDoesNotCount) {
  ASSERT_TRUE(RegisterTestClass("WindowsScreenSaverClass", DefWindowProcA));
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  CreateWindowExA(0, "WindowsScreenSaverClass", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host, nullptr,
                  GetModuleHandleA(nullptr), nullptr);
  // The search finds no full-screen saver; registering the class again then fails,
  // so this run makes no window and reports it.
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), -1);
  DestroyWindow(host);
}

}  // namespace
