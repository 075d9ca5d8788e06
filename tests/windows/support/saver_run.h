// A saver run for window-message conformance tests: the real RunSaver and class
// procedure on a thread of their own, with a recording stand-in for the scene layer
// (RecordingScene), handed to RunSaver as the program hands it SceneWindowLayer.
// Include in exactly one file of a test executable.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <set>
#include <vector>

#include "host/win32/saver_window.h"
#include "message_log.h"

namespace {

constexpr UINT Flush = WM_APP + 77;  // posted by the test behind each message: FIFO marks the end
// Sent by the test with a CursorProbe: on the saver thread, the arrow is shown, the
// probe's message sent and the cursor read in one turn, so no queued input (the pointer
// entering the new window brings a WM_SETCURSOR) can take the arrow away in between.
// Answers 1 when the cursor shape is gone.
constexpr UINT CursorAfter = WM_APP + 78;
struct CursorProbe {
  UINT Message;
  WPARAM wParam;
  LPARAM lParam;
};

struct SceneStandIn {
  MessageLog Log;
  std::set<UINT> Recorded;            // messages worth recording in this test
  std::atomic<bool> SwallowCloses{true};  // keep the window through a table of closing rows
  bool AcceptCloseAtCreate = false;       // the run starts with a close already accepted
  std::atomic<HWND> Window{nullptr};
  std::atomic<HCURSOR> CursorAtCreate{nullptr};  // the saver thread's cursor when the scene saw WM_CREATE
  HANDLE Created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE Flushed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};
SceneStandIn Scene;

}  // namespace

// The scene layer as the saver class procedure sees it: record, then behave as the
// real one does for what it handles, and leave the rest to the saver's rules.
bool RecordingSceneMessage(SaverWindow& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result) {
  *result = 0;
  if (message == Flush) {
    SetEvent(Scene.Flushed);
    return true;
  }
  if (message == CursorAfter) {
    const CursorProbe* probe = reinterpret_cast<const CursorProbe*>(lParam);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SendMessageA(window, probe->Message, probe->wParam, probe->lParam);  // same thread: a plain call
    *result = GetCursor() == nullptr;
    return true;
  }
  if (Scene.Recorded.count(message) != 0) Scene.Log.Add(message, wParam);
  switch (message) {
    case WM_CREATE:
      Scene.CursorAtCreate = GetCursor();
      if (Scene.AcceptCloseAtCreate) saver.CloseAllowed = true;
      Scene.Window = window;
      SetEvent(Scene.Created);
      return true;
    case WM_PAINT:
      ValidateRect(window, nullptr);  // the stand-in draws nothing; keep the thread idle
      return true;
    case WM_ERASEBKGND:
      return true;
    case WM_DESTROY:
      PostQuitMessage(0);
      return true;
    case WM_CLOSE:
      return Scene.SwallowCloses;
  }
  return false;
}

// The stand-in draws no frames: the saver's own pump and wait, until WM_QUIT.
int RecordingSceneRun(SaverWindow&) {
  int code = 0;
  while (PumpSaverMessages(&code)) WaitForSaverMessage(INFINITE);
  return code;
}

const SceneLayer RecordingScene = {RecordingSceneMessage, RecordingSceneRun};

namespace {

// Registers a window class of this test program; false when the name is taken.
bool RegisterTestClass(const char* name, WNDPROC procedure) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass) != 0;
}

// Waits while dispatching this thread's messages: a preview parent lives on this
// thread, and the saver's thread sends it messages while creating its child.
DWORD WaitPumping(HANDLE handle, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return WAIT_TIMEOUT;
    DWORD got = MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    if (got != WAIT_OBJECT_0 + 1) return got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
}

// Puts the cursor at (x, y) and waits until the platform reports it there; the X
// server's echo of the move can come later than the call returns.
inline bool MoveCursor(int x, int y) {
  if (!SetCursorPos(x, y)) return false;
  for (int i = 0; i < 100; ++i) {
    POINT now;
    if (GetCursorPos(&now) && now.x == x && now.y == y) {
      Sleep(10);
      if (GetCursorPos(&now) && now.x == x && now.y == y) return true;
    }
    Sleep(10);
  }
  return false;
}

struct Row {
  const char* what;
  UINT message;
  WPARAM wParam;
  MessageSequence expected;  // what reaches the scene layer, posts included
};

class SaverRun : public ::testing::Test {
 protected:
  // Starts RunSaver(parent, RecordingScene) on a thread of its own, as the only GUI thread of a saver.
  void Start(HWND parent, std::set<UINT> recorded) {
    Scene.Recorded = std::move(recorded);
    Scene.Recorded.insert(WM_CLOSE);
    parent_ = parent;
    thread_ = CreateThread(nullptr, 0, &SaverRun::Thread, this, 0, nullptr);
    ASSERT_EQ(WaitPumping(Scene.Created, 30000), WAIT_OBJECT_0) << "no saver window";
    window_ = Scene.Window;
    Settle();
    Scene.Log.Take();
  }
  // Sends one message and answers what reached the scene layer, posts included.
  MessageSequence Deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    SendMessageA(window_, message, wParam, lParam);
    Settle();
    return Scene.Log.Take();
  }
  // Whether the saver thread's cursor shape is gone after `message`, with the arrow
  // shown before it.
  bool HidesTheCursor(UINT message, WPARAM wParam, LPARAM lParam) {
    CursorProbe probe = {message, wParam, lParam};
    return SendMessageA(window_, CursorAfter, 0, LPARAM(&probe)) == 1;
  }
  void RunTable(const std::vector<Row>& rows) {
    for (const Row& row : rows)
      EXPECT_EQ(CompareSequences(row.expected, Deliver(row.message, row.wParam)), "") << row.what;
  }
  // Returns once everything the last message posted has been handled, on both threads.
  void Settle() {
    PostMessageA(window_, Flush, 0, 0);
    ASSERT_EQ(WaitPumping(Scene.Flushed, 10000), WAIT_OBJECT_0) << "the saver thread stopped answering";
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  // Lets a close through and answers RunSaver's result.
  int Finish() {
    Scene.SwallowCloses = false;
    if (IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitPumping(thread_, 5000), WAIT_OBJECT_0) << "saver did not end";
    CloseHandle(thread_);
    thread_ = nullptr;
    return result_;
  }
  void TearDown() override {
    if (thread_ != nullptr) Finish();
  }
  static DWORD WINAPI Thread(void* self) {
    SaverRun* run = static_cast<SaverRun*>(self);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));  // a shape for the saver to take away
    run->result_ = RunSaver(run->parent_, RecordingScene);
    return 0;
  }

  HWND parent_ = nullptr;
  HWND window_ = nullptr;
  HANDLE thread_ = nullptr;
  int result_ = 99;
};

}  // namespace
