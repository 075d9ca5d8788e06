#include "host/win32/password.h"

#include <cstdint>

#include "host/password_rules.h"
#include "host/win32/platform.h"
#include "host/win32/system_library.h"

bool CloseAllowed = false;
bool InVerify = false;
VerifyScreenSavePwdProc PasswordVerifier = nullptr;

namespace {

typedef DWORD(WINAPI* PwdChangePasswordProc)(LPCSTR provider, HWND owner, DWORD reserved1,
                                             DWORD reserved2);

struct PasswordState {
  HMODULE PasswordModule;   // PASSWORD.CPL while loaded, else null
  uint32_t LastVerifyTick;  // GetTickCount when the last verification ended; NoVerifyYet before
};
PasswordState State = {nullptr, NoVerifyYet};

// The desktop's "ScreenSaveUsePassword": up to 4 bytes of any type into a zeroed
// 32-bit buffer; a longer value fails the read.
bool DesktopPasswordFlagSet(HKEY desktop) {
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

void LoadPasswordModule() {
  if (!IsWin9x) return;
  if (State.PasswordModule != nullptr) UnloadPasswordModule();
  HKEY desktop = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &desktop) != ERROR_SUCCESS) return;
  if (DesktopPasswordFlagSet(desktop)) {
    State.PasswordModule = LoadSystemComponent("PASSWORD.CPL");
    if (State.PasswordModule != nullptr) {
      PasswordVerifier = reinterpret_cast<VerifyScreenSavePwdProc>(
          reinterpret_cast<void*>(GetProcAddress(State.PasswordModule, "VerifyScreenSavePwd")));
      if (PasswordVerifier != nullptr) {
        SetSaverRunning(true);
      } else {
        UnloadPasswordModule();
      }
    }
  }
  RegCloseKey(desktop);
}

void UnloadPasswordModule() {
  if (!IsWin9x || State.PasswordModule == nullptr) return;
  FreeLibrary(State.PasswordModule);
  State.PasswordModule = nullptr;
  if (PasswordVerifier != nullptr) {
    PasswordVerifier = nullptr;
    SetSaverRunning(false);
  }
}

bool VerifyPassword(HWND window) {
  if (InVerify) return false;
  if (PasswordVerifier == nullptr) {
    CloseAllowed = true;
    return true;
  }
  if (WithinVerifyGuard(GetTickCount(), State.LastVerifyTick)) return false;

  InVerify = true;
  MSG dropped;
  PeekMessageA(&dropped, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  PeekMessageA(&dropped, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
  // The prompt runs its own message loop in here, re-entering the saver's procedures.
  const bool accepted = SendMessageA(window, WM_APP, 0, 0) != 0;
  // An accepted close is never taken back.
  if (accepted) CloseAllowed = true;
  InVerify = false;
  if (!accepted) SetCursor(nullptr);
  State.LastVerifyTick = GetTickCount();
  return accepted;
}

void ChangeSaverPassword(HWND owner) {
  HMODULE mpr = LoadSystemComponent("MPR.DLL");
  if (mpr == nullptr) return;
  const PwdChangePasswordProc change = reinterpret_cast<PwdChangePasswordProc>(
      reinterpret_cast<void*>(GetProcAddress(mpr, "PwdChangePasswordA")));
  if (change != nullptr) change("SCRSAVE", owner, 0, 0);
  FreeLibrary(mpr);
}
