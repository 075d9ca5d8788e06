// Screen-saver password protection on the Windows 95/98 family, through the platform's
// PASSWORD.CPL and MPR.DLL, both loaded from the system folder only; on other
// platforms (IsWin9x false) loading, unloading and the running flag do nothing. The
// state (the component, the verifier, the closing flags) is the saver's own.
#pragma once
#include <windows.h>

#include "host/win32/saver_window.h"

// SPI_SETSCREENSAVERRUNNING with `running` on the 95/98 family; nothing elsewhere.
void SetSaverRunning(bool running);
// Reads the desktop's "ScreenSaveUsePassword" (absent, 0 or longer than 4 bytes: no
// password); when set, loads PASSWORD.CPL and its "VerifyScreenSavePwd" into `saver`
// and sets the running flag. A component that is missing or lacks the entry means no
// password. 95/98 only; releases an earlier load first.
void LoadPasswordModule(SaverWindow& saver);
// Frees PASSWORD.CPL and, when a verifier was found, clears saver.PasswordVerifier and
// the running flag. Does nothing when nothing is loaded.
void UnloadPasswordModule(SaverWindow& saver);
// True when the saver may close: at once without a password, else when the prompt that
// WM_APP to `window` runs (through its whole procedure chain) accepts. False without a
// prompt during a verification and within 200 ms of the last one's end (wrap-safe).
// Drops up to two pending WM_TIMER messages first; hides the cursor after a refusal.
bool VerifyPassword(SaverWindow& saver, HWND window);
// The platform's password-change dialog for "SCRSAVE", owned by `owner`; does nothing
// when MPR.DLL or its "PwdChangePasswordA" is absent.
void ChangeSaverPassword(HWND owner);
