// Screen-saver password protection on the Windows 95/98 family, through the platform's
// PASSWORD.CPL and MPR.DLL; on other platforms every operation does nothing.
#pragma once
#include <windows.h>

typedef BOOL(WINAPI* VerifyScreenSavePwdProc)(HWND window);

extern bool CloseAllowed;                     // a close was accepted; never cleared
extern bool InVerify;                         // a verification request is being answered
extern VerifyScreenSavePwdProc PasswordVerifier;  // non-null exactly while a password is in force

// SPI_SETSCREENSAVERRUNNING with `running` on the 95/98 family; nothing elsewhere.
void SetSaverRunning(bool running);
// Reads the desktop's "ScreenSaveUsePassword"; when set, loads PASSWORD.CPL from the
// system folder and sets the running flag. 95/98 only; reloads if already loaded.
void LoadPasswordModule();
// Frees PASSWORD.CPL and, when a verifier was found, clears the running flag.
void UnloadPasswordModule();
// True when the saver may close. Refuses during a verification, and within 200 ms of
// the last one (wrap-safe); otherwise sends WM_APP to `window` for the prompt.
bool VerifyPassword(HWND window);
// The platform's password-change dialog for "SCRSAVE", owned by `owner` (MPR.DLL from
// the system folder); does nothing when it is absent.
void ChangeSaverPassword(HWND owner);
