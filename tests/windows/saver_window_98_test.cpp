// The saver window on the Windows 98 platform, with the stand-in PASSWORD.CPL in the
// system folder: every close of a full-screen saver goes through the password chain
// (WM_CLOSE, then WM_APP through the whole procedure chain to the prompt), and the
// AutoPlay query is answered. The fixture password_standin gives this executable the
// win98 platform and installs the stand-in before it starts.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/win32/password.h"
#include "host/win32/platform.h"
#include "support/registry_fixture.h"
#include "support/saver_run.h"

namespace {

const char StandInKey[] = "Software\\QuillomarentTest\\PasswordStandIn";

using test_registry::GetDword;
using test_registry::SetDword;

bool SaverRunningFlag() {
  BOOL running = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  return running != FALSE;
}

class SaverRun98 : public SaverRun {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, StandInKey);
    SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 1);
    ASSERT_TRUE(SaverRunningFlag() == false);
  }
  void TearDown() override {
    SetDword(StandInKey, "Answer", 1);  // let the run end
    SaverRun::TearDown();
    RegDeleteTreeA(HKEY_CURRENT_USER, StandInKey);
    SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 0);
  }
  DWORD Prompts() { return GetDword(StandInKey, "Calls"); }
};

TEST_F(SaverRun98, RefusedPromptKeepsTheSaverAndHoldsTheNextCloseBack) {
  ASSERT_TRUE(IsWin9x == false) << "HostMain sets this; the run reads it";
  IsWin9x = true;
  Scene.SwallowCloses = false;  // closes go through the password chain
  ASSERT_TRUE(MoveCursor(300, 310));  // the reference at creation
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {WM_KEYDOWN, WM_APP}));
  EXPECT_NE(LastSaverRun().PasswordVerifier, nullptr) << "a password is in force";
  EXPECT_TRUE(SaverRunningFlag()) << "the platform is told a saver runs";
  SetDword(StandInKey, "Answer", 0);

  ASSERT_TRUE(MoveCursor(302, 311));  // 3 pixels: no close of its own
  Settle();
  const MessageSequence prompted = {{WM_KEYDOWN, 'A'}, {WM_CLOSE, 0}, {WM_APP, 0}};
  EXPECT_EQ(CompareSequences(prompted, Deliver(WM_KEYDOWN, 'A')), "");
  EXPECT_EQ(Prompts(), 1u);
  EXPECT_TRUE(IsWindow(window_)) << "refused: the saver stays";
  EXPECT_EQ(LastSaverRun().LastCursorPos.x, 302);
  EXPECT_EQ(LastSaverRun().LastCursorPos.y, 311) << "the move rule measures from the cursor at the refusal";

  EXPECT_EQ(CompareSequences({{WM_KEYDOWN, 'A'}, {WM_CLOSE, 0}}, Deliver(WM_KEYDOWN, 'A')), "")
      << "within 200 ms of the prompt's end: no prompt";
  EXPECT_EQ(Prompts(), 1u);
  Sleep(250);
  EXPECT_EQ(CompareSequences(prompted, Deliver(WM_KEYDOWN, 'A')), "") << "after 200 ms the next close asks again";
  EXPECT_EQ(Prompts(), 2u);
  EXPECT_FALSE(LastSaverRun().CloseAllowed);

  Sleep(250);
  SetDword(StandInKey, "Answer", 1);
  Scene.Recorded.insert(WM_DESTROY);
  SendMessageA(window_, WM_KEYDOWN, 'B', 0);
  ASSERT_EQ(WaitForSingleObject(thread_, 5000), WAIT_OBJECT_0) << "accepted: the saver ends";
  EXPECT_EQ(CompareSequences({{WM_KEYDOWN, 'B'}, {WM_CLOSE, 0}, {WM_APP, 0}, {WM_DESTROY, 0}}, Scene.Log.Take()), "");
  EXPECT_TRUE(LastSaverRun().CloseAllowed);
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(SaverRunningFlag()) << "the end of the run clears the platform's flag";
  EXPECT_EQ(LastSaverRun().PasswordVerifier, nullptr);
}

TEST_F(SaverRun98, InputDuringThePromptPostsNoCloseAndAQueuedCloseIsRefusedUnasked) {
  IsWin9x = true;
  Scene.SwallowCloses = false;
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {WM_KEYDOWN, WM_LBUTTONDOWN, WM_APP}));
  // The prompt posts a close to its owner and runs the owner's messages, as a modal
  // loop would; the test's click arrives while it is open.
  SetDword(StandInKey, "Answer", 0);
  SetDword(StandInKey, "Action", 2);
  SetDword(StandInKey, "Delay", 300);
  PostMessageA(window_, WM_KEYDOWN, 'A', 0);
  Sleep(150);
  PostMessageA(window_, WM_LBUTTONDOWN, 0, 0);
  Sleep(400);
  Settle();
  EXPECT_EQ(CompareSequences({{WM_KEYDOWN, 'A'}, {WM_CLOSE, 0}, {WM_APP, 0}, {WM_LBUTTONDOWN, 0}, {WM_CLOSE, 0}},
                             Scene.Log.Take()),
            "")
      << "the click posts nothing; the prompt's own close is refused without a prompt";
  EXPECT_EQ(Prompts(), 1u);
  EXPECT_FALSE(LastSaverRun().InVerify);
  EXPECT_TRUE(IsWindow(window_));
}

// A second /s while a saver runs only raises the first: with a password in force it must
// not load the component, which would set the platform's running flag for a process
// that then ends without clearing it.
TEST_F(SaverRun98, ASecondFullScreenStartLeavesThePasswordAlone) {
  IsWin9x = true;
  ASSERT_TRUE(RegisterTestClass("WindowsScreenSaverClass", DefWindowProcA));
  HWND first = CreateWindowExA(0, "WindowsScreenSaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RunSaver(nullptr, RecordingScene), 0);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_FALSE(SaverRunningFlag()) << "the running flag was left set";
  EXPECT_EQ(LastSaverRun().PasswordVerifier, nullptr);
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr) << "the password component was loaded";
  SaverWindow left = LastSaverRun();
  UnloadPasswordModule(left);  // whatever a faulty start left behind
  DestroyWindow(first);
}

TEST_F(SaverRun98, AutoPlayQueryClosesAndIsCancelledWhileAPasswordIsInForce) {
  IsWin9x = true;
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {}));
  const UINT autoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
  EXPECT_EQ(SendMessageA(window_, autoPlay, 0, 0), 1) << "a password is in force: cancel the AutoPlay";
  Settle();
  EXPECT_EQ(CompareSequences({{WM_CLOSE, 0}}, Scene.Log.Take()), "") << "and close";
}

TEST_F(SaverRun98, AutoPlayQueryWithoutAPasswordLetsItGoAhead) {
  IsWin9x = true;
  SetDword("Control Panel\\Desktop", "ScreenSaveUsePassword", 0);
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, {}));
  EXPECT_EQ(LastSaverRun().PasswordVerifier, nullptr);
  EXPECT_FALSE(SaverRunningFlag()) << "no password: the flag is never set";
  const UINT autoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
  EXPECT_EQ(SendMessageA(window_, autoPlay, 0, 0), 0);
  Settle();
  EXPECT_EQ(CompareSequences({{WM_CLOSE, 0}}, Scene.Log.Take()), "");
}

TEST_F(SaverRun98, PreviewReadsNoPasswordAndClosesOnTheAutoPlayQuery) {
  IsWin9x = true;
  HWND parent = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  Scene.SwallowCloses = false;
  ASSERT_NO_FATAL_FAILURE(Start(parent, {WM_KEYDOWN}));
  EXPECT_EQ(LastSaverRun().PasswordVerifier, nullptr) << "a preview never loads the password component";
  EXPECT_EQ(CompareSequences({{WM_KEYDOWN, 'A'}}, Deliver(WM_KEYDOWN, 'A')), "") << "input does not close a preview";
  EXPECT_EQ(SendMessageA(window_, RegisterWindowMessageA("QueryCancelAutoPlay"), 0, 0), 0);
  ASSERT_EQ(WaitPumping(thread_, 5000), WAIT_OBJECT_0) << "the AutoPlay query closes a preview too";
  EXPECT_EQ(Prompts(), 0u);
  EXPECT_EQ(Finish(), 0);
  DestroyWindow(parent);
}

}  // namespace
