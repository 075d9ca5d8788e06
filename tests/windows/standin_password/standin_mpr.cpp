// Test stand-in for the platform's MPR.DLL: its password change shows nothing and
// writes what it was asked under the stand-ins' control key:
//   MprCalls      DWORD   calls so far
//   MprProvider   string  the provider whose password was to change
//   MprOwner      DWORD   the window that was to own the dialog
//   MprReserved   DWORD   1 when either reserved argument was not 0
// The decoy build (QUILLO_STANDIN_DECOY) lies beside the test programs and only counts
// its calls (MprDecoyCalls): it must never be the one that is loaded.
#include <windows.h>

#include <cstdint>

#include "standin_control.h"

extern "C" DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2) {
#if QUILLO_STANDIN_DECOY
  (void)provider, (void)owner, (void)reserved1, (void)reserved2;
  WriteControl("MprDecoyCalls", ReadControl("MprDecoyCalls", 0) + 1);
#else
  WriteControl("MprCalls", ReadControl("MprCalls", 0) + 1);
  WriteControlText("MprProvider", provider);
  WriteControl("MprOwner", static_cast<DWORD>(reinterpret_cast<uintptr_t>(owner)));
  WriteControl("MprReserved", reserved1 != 0 || reserved2 != 0 ? 1 : 0);
#endif
  return ERROR_SUCCESS;
}
