// The scene window procedure on its own: the settings reload on every message, the
// reseed on erase requests, paint requests that find no scene, and a set-up without
// OpenGL or GLU. The GL set-up and the frame loop run in the end-to-end tests of the
// real program.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "scene/gl_loader.h"
#include "scene/random.h"
#include "scene/scene_window.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "support/registry_fixture.h"

namespace {

class SceneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test_store::Delete();
    window_ = CreateWindowExA(0, "STATIC", "scene", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    test_store::Delete();
  }
  HWND window_ = nullptr;
};

TEST_F(SceneWindow, EveryMessageReloadsTheSettings) {
  test_store::WriteDword("MainColour", 85);
  test_store::WriteDword("SpawnPoints", 9);
  SceneWindowProc(window_, WM_NULL, 0, 0);
  EXPECT_EQ(Settings.MainColour, 85);
  EXPECT_EQ(Settings.SpawnPoints, 9);
  EXPECT_EQ(SceneState.BaseColour[1], 1.0f) << "the load recomputes BaseColour (85: green)";
  test_store::WriteDword("SpawnPoints", 21);
  SceneWindowProc(window_, WM_MOUSEWHEEL, 0, 0);
  EXPECT_EQ(Settings.SpawnPoints, 21);
}

TEST_F(SceneWindow, EraseRequestsReseedFromTheClockInWholeSeconds) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint32_t before = uint32_t(std::time(nullptr));
    EXPECT_EQ(SceneWindowProc(window_, WM_ERASEBKGND, 0, 0), 0);
    const uint32_t first = RandomState();
    SeedRandom(12345);
    SceneWindowProc(window_, WM_ERASEBKGND, 0, 0);
    const uint32_t second = RandomState();
    if (uint32_t(std::time(nullptr)) != before) continue;  // crossed a second: try again
    // Seeded with the time, then with one draw scaled below 10,000,000.
    const uint32_t draw = (RandomStep(before) >> 16) & 0x7FFF;
    EXPECT_EQ(first, uint32_t(std::trunc(draw / 32768.0 * 10000000.0)));
    EXPECT_EQ(second, first) << "two requests within one second leave the same state";
    EXPECT_LT(first, 10000000u);
    return;
  }
  FAIL() << "the clock kept crossing seconds";
}

TEST_F(SceneWindow, PaintWithoutASceneDrawsNothing) {
  FrameCounter = 40;
  InvalidateRect(window_, nullptr, FALSE);
  EXPECT_EQ(SceneWindowProc(window_, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(FrameCounter, 40) << "no frame was drawn";
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE)) << "validated, so no flood of paint requests";
}

// Closes, with OK, every box captioned "Error" that `thread` shows while it runs, and
// keeps each box's text.
class ErrorBoxCloser {
 public:
  explicit ErrorBoxCloser(DWORD thread) : thread_(thread) {
    watcher_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
  }
  // The texts of the boxes closed, once the watcher has stopped.
  std::vector<std::string> Stop() {
    stop_ = true;
    WaitForSingleObject(watcher_, INFINITE);
    CloseHandle(watcher_);
    return texts_;
  }

 private:
  static DWORD WINAPI Watch(void* self) {
    auto* closer = static_cast<ErrorBoxCloser*>(self);
    HWND closed = nullptr;
    while (!closer->stop_) {
      HWND box = FindWindowA("#32770", "Error");
      if (box != nullptr && box != closed && IsWindowVisible(box) &&
          GetWindowThreadProcessId(box, nullptr) == closer->thread_) {
        char text[256] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // a message box's text control
        closer->texts_.push_back(text);
        closed = box;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      }
      Sleep(10);
    }
    return 0;
  }

  DWORD thread_;
  HANDLE watcher_ = nullptr;
  std::atomic<bool> stop_{false};
  std::vector<std::string> texts_;
};

// Without OpenGL there is no pixel format: the one box of that failure, the quit request,
// nothing drawn, and a tear-down that calls no GL function it never got.
TEST_F(SceneWindow, MissingGlLibraryOrEntryIsTheSetUpFailure) {
  struct Case {
    const char* opengl;
    const char* glu;
    const char* what;
  };
  const Case cases[] = {
      {"quillo-absent.dll", "glu32.dll", "no opengl32"},
      {"opengl32.dll", "quillo-absent.dll", "no glu32"},
      {"glu32.dll", "glu32.dll", "no GL entries (glu32 in opengl32's place)"},
      {"opengl32.dll", "opengl32.dll", "no GLU entries (opengl32 in glu32's place)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseGlLibraryFiles(c.opengl, c.glu);
    ErrorBoxCloser closer(GetCurrentThreadId());
    const LRESULT answer = SceneWindowProc(window_, WM_CREATE, 0, 0);
    const std::vector<std::string> boxes = closer.Stop();
    EXPECT_EQ(answer, 0) << "creation goes on";
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't Find A Suitable PixelFormat."});
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit request";
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_EQ(wglDeleteContext, nullptr) << "the table is left empty";  // the table's entry, by its mapped name

    FrameCounter = 40;
    SceneWindowProc(window_, WM_PAINT, 0, 0);
    EXPECT_EQ(FrameCounter, 40) << "no frame was drawn";
    EXPECT_EQ(SceneWindowProc(window_, WM_DESTROY, 0, 0), 0);
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the tear-down's quit request";
  }
}

// The libraries come from the system folder, whatever the program's folder holds.
TEST(GlLoader, LoadsOpenGlAndGluFromTheSystemFolder) {
  ASSERT_TRUE(LoadGlFunctions());
  EXPECT_NE(gluSphere, nullptr);
  char system[MAX_PATH] = "";
  ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
  for (const char* file : {"opengl32.dll", "glu32.dll"}) {
    char loaded[MAX_PATH] = "";
    ASSERT_NE(GetModuleFileNameA(GetModuleHandleA(file), loaded, MAX_PATH), 0u) << file << " is not loaded";
    EXPECT_EQ(lstrcmpiA(loaded, (std::string(system) + "\\" + file).c_str()), 0) << loaded;
  }
  EXPECT_TRUE(LoadGlFunctions()) << "a second call answers from the loaded table";
}

}  // namespace
