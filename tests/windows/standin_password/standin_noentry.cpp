// A PASSWORD.CPL without "VerifyScreenSavePwd": a component that loads but cannot verify.
#include <windows.h>

extern "C" BOOL WINAPI StandInWithoutVerifier(HWND owner) {
  (void)owner;
  return TRUE;
}
