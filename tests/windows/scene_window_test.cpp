// The scene window's messages on their own: the settings reload on every message, the
// reseed on erase requests, paint requests that find no scene, and what the scene
// leaves to the saver's rules. The GL set-up, its failures and the frame loop run in
// scene_window_life_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <ctime>

#include "host/win32/scene_window.h"
#include "scene/random.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "support/registry_fixture.h"

namespace {

SaverWindow Saver = NewSaverWindow();

// The scene's answer to `message`: its result, or -7 when it leaves the message to the
// saver's rules.
LRESULT SceneAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  return SceneWindowMessage(Saver, window, message, wParam, lParam, &result) ? result : -7;
}
constexpr LRESULT LeftToTheSaver = -7;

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
  SceneAnswer(window_, WM_NULL, 0, 0);
  EXPECT_EQ(Settings.MainColour, 85);
  EXPECT_EQ(Settings.SpawnPoints, 9);
  EXPECT_EQ(SceneState.BaseColour[1], 1.0f) << "the load recomputes BaseColour (85: green)";
  test_store::WriteDword("SpawnPoints", 21);
  SceneAnswer(window_, WM_MOUSEWHEEL, 0, 0);
  EXPECT_EQ(Settings.SpawnPoints, 21);
}

TEST_F(SceneWindow, EraseRequestsReseedFromTheClockInWholeSeconds) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint32_t before = uint32_t(std::time(nullptr));
    EXPECT_EQ(SceneAnswer(window_, WM_ERASEBKGND, 0, 0), 0);
    const uint32_t first = RandomState();
    SeedRandom(12345);
    SceneAnswer(window_, WM_ERASEBKGND, 0, 0);
    const uint32_t second = RandomState();
    if (uint32_t(std::time(nullptr)) != before) continue;  // crossed a second: try again
    // Seeded with the time, then with one draw scaled below 10,000,000.
    const uint32_t draw = (RandomStep(before) >> 16) & 0x7FFF;
    EXPECT_EQ(first, uint32_t(std::trunc(draw / 32768.0 * 10000000.0)));
    EXPECT_EQ(second, first) << "two requests within one second leave the same state";
    // And the next second a new one: each request reads the clock anew.
    uint32_t next = uint32_t(std::time(nullptr));
    for (int polls = 0; next == before && polls < 3000; ++polls, next = uint32_t(std::time(nullptr))) Sleep(1);
    ASSERT_NE(next, before) << "the clock did not move";
    SceneAnswer(window_, WM_ERASEBKGND, 0, 0);
    if (uint32_t(std::time(nullptr)) != next) continue;
    const uint32_t nextDraw = (RandomStep(next) >> 16) & 0x7FFF;
    EXPECT_EQ(RandomState(), uint32_t(std::trunc(nextDraw / 32768.0 * 10000000.0)));
    EXPECT_NE(RandomState(), first) << "a request in the next second keeps the old second's state";
    return;
  }
  FAIL() << "the clock kept crossing seconds";
}

// The seam runs one way: what the scene does not handle goes back to the saver's class
// procedure, never on to a procedure of the saver's from here.
TEST_F(SceneWindow, DismissalAndPasswordMessagesAreLeftToTheSaver) {
  struct Case {
    const char* What;
    UINT Message;
  } const cases[] = {
      {"key press", WM_KEYDOWN}, {"button", WM_LBUTTONDOWN}, {"mouse move", WM_MOUSEMOVE},
      {"close", WM_CLOSE},       {"cursor shape", WM_SETCURSOR}, {"password prompt", WM_APP},
      {"deactivation", WM_ACTIVATEAPP}, {"display change", WM_DISPLAYCHANGE},
  };
  Saver.Surface.LayoutStale = false;
  for (const Case& c : cases) EXPECT_EQ(SceneAnswer(window_, c.Message, 0, 0), LeftToTheSaver) << c.What;
  EXPECT_TRUE(IsWindow(window_)) << "nothing closed it";
  EXPECT_TRUE(Saver.Surface.LayoutStale) << "the display change is taken at the next frame";
}

TEST_F(SceneWindow, PaintWithoutASceneDrawsNothing) {
  FrameCounter = 40;
  InvalidateRect(window_, nullptr, FALSE);
  EXPECT_EQ(SceneAnswer(window_, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(FrameCounter, 40) << "no frame was drawn";
  EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE)) << "validated, so no flood of paint requests";
}

}  // namespace
