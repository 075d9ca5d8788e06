// Test stand-in for the platform's PASSWORD.CPL. Its "prompt" does what the test has
// written under HKCU\Software\QuillomarentTest\PasswordStandIn and counts its calls
// there, so it works the same in the test's own process and in a saver started by it:
//   Answer  DWORD  returned to the caller (missing: 0, refused)
//   Action  DWORD  during the prompt: 0 nothing, 1 run the pending messages as a modal
//                  loop would, 2 post WM_CLOSE to the owner and run them, 3 send WM_CLOSE
//   Delay   DWORD  milliseconds the prompt stays open before it answers (missing: 0)
//   Calls   DWORD  written: calls so far (DecoyCalls for the decoy build)
//   Owner   DWORD  written: the window handle it was given
// The decoy build (QUILLO_STANDIN_DECOY) lies beside the test programs and accepts
// every password: it must never be the one that is loaded.
#include <windows.h>

#include <cstdint>

#include "standin_control.h"

namespace {

#if !QUILLO_STANDIN_DECOY
// A real prompt's modal loop dispatches the owner's messages while it is open; bounded
// so a window that never validates cannot keep it spinning.
void RunPendingMessages() {
  MSG message;
  for (int budget = 1000; budget > 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); --budget) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
#endif

}  // namespace

extern "C" BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
#if QUILLO_STANDIN_DECOY
  (void)owner;
  WriteControl("DecoyCalls", ReadControl("DecoyCalls", 0) + 1);
  return TRUE;
#else
  WriteControl("Calls", ReadControl("Calls", 0) + 1);
  WriteControl("Owner", static_cast<DWORD>(reinterpret_cast<uintptr_t>(owner)));
  const DWORD delay = ReadControl("Delay", 0);
  if (delay != 0) Sleep(delay);
  switch (ReadControl("Action", 0)) {
    case 1:
      RunPendingMessages();
      break;
    case 2:
      PostMessageA(owner, WM_CLOSE, 0, 0);
      RunPendingMessages();
      break;
    case 3:
      SendMessageA(owner, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
  return ReadControl("Answer", 0) != 0 ? TRUE : FALSE;
#endif
}
