/*
 * Keeps the password component's state in the caller's SaverWindow. LoadPasswordModule fills in
 * the module and verifier, VerifyPassword takes a non-null verifier as the sign that a prompt is
 * needed, and UnloadPasswordModule undoes the load. IsWin9x has to be settled before the first
 * load, because both loading and unloading return early while it is false. ChangeSaverPassword
 * stands apart and loads its own library for one call.
 */
#include "host/win32/password.h"

#include <cstdint>

#include "host/password_rules.h"
#include "host/win32/platform.h"
#include "host/win32/system_library.h"

namespace {

// GetProcAddress's result is cast to this type unchecked, so the calling convention and parameters
// must match the export.
typedef DWORD(WINAPI* PwdChangePasswordProc)(LPCSTR provider, HWND owner, DWORD reserved1,
                                             DWORD reserved2);

// The desktop's "ScreenSaveUsePassword": up to 4 bytes of any type into a zeroed
// 32-bit buffer; a longer value fails the read.
bool DesktopPasswordFlagSet(HKEY desktop) {
  // Zeroed because a value shorter than 4 bytes overwrites only part of it.
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  const LONG read = RegQueryValueExA(desktop, "ScreenSaveUsePassword", nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size);
  return read == ERROR_SUCCESS && value != 0;
}

}  // namespace

void SetSaverRunning(bool running) {
  if (!IsWin9x) return;
  BOOL previous = FALSE;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

void LoadPasswordModule(SaverWindow& saver) {
  if (!IsWin9x) return;
  if (saver.PasswordModule != nullptr) UnloadPasswordModule(saver);
  HKEY desktop = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &desktop) != ERROR_SUCCESS) return;
  if (DesktopPasswordFlagSet(desktop)) {
    saver.PasswordModule = LoadSystemComponent("PASSWORD.CPL");
    if (saver.PasswordModule != nullptr) {
      saver.PasswordVerifier = reinterpret_cast<VerifyScreenSavePwdProc>(
          reinterpret_cast<void*>(GetProcAddress(saver.PasswordModule, "VerifyScreenSavePwd")));
      if (saver.PasswordVerifier != nullptr) {
        // The running flag goes up only once a verifier is held, which is what
        // UnloadPasswordModule relies on to lower it.
        SetSaverRunning(true);
      } else {
        // With the verifier still null, this frees the module and leaves the running flag alone.
        UnloadPasswordModule(saver);
      }
    }
  }
  RegCloseKey(desktop);
}

void UnloadPasswordModule(SaverWindow& saver) {
  if (!IsWin9x || saver.PasswordModule == nullptr) return;
  FreeLibrary(saver.PasswordModule);
  saver.PasswordModule = nullptr;
  // The verifier points into the module just freed, so it must not outlive it.
  if (saver.PasswordVerifier != nullptr) {
    saver.PasswordVerifier = nullptr;
    SetSaverRunning(false);
  }
}

bool VerifyPassword(SaverWindow& saver, HWND window) {
  // A call made from inside the prompt's message loop ends here, so prompts never nest.
  if (saver.InVerify) return false;
  if (saver.PasswordVerifier == nullptr) {
    saver.CloseAllowed = true;
    return true;
  }
  if (WithinVerifyGuard(GetTickCount(), saver.LastVerifyTick)) return false;

  saver.InVerify = true;
  MSG dropped;
  PeekMessageA(&dropped, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&dropped, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  // The prompt runs its own message loop in here, re-entering the saver's procedures.
  const bool accepted = SendMessageA(window, WM_APP, 0, 0) != 0;
  // An accepted close is never taken back.
  if (accepted) saver.CloseAllowed = true;
  // Cleared only after CloseAllowed is recorded.
  saver.InVerify = false;
  if (!accepted) SetCursor(nullptr);
  // Taken after the prompt ends, so the guard counts from there however long the prompt stayed
  // open.
  saver.LastVerifyTick = GetTickCount();
  return accepted;
}

void ChangeSaverPassword(HWND owner) {
  HMODULE mpr = LoadSystemComponent("MPR.DLL");
  if (mpr == nullptr) return;
  const PwdChangePasswordProc change = reinterpret_cast<PwdChangePasswordProc>(
      reinterpret_cast<void*>(GetProcAddress(mpr, "PwdChangePasswordA")));
  if (change != nullptr) change("SCRSAVE", owner, 0, 0);
  // The library must stay loaded until the dialog call above has returned.
  FreeLibrary(mpr);
}
