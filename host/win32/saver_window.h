// The saver window: class, full-screen and preview shapes, the message pump and wait
// the frame loop drives, and the rules that dismiss a full-screen saver. One run per
// process; everything the run knows is one SaverWindow, handed to the scene layer.
#pragma once
#include <windows.h>
#include <imm.h>

#include <cstdint>

#include "host/monitor_layout.h"
#include "host/password_rules.h"

typedef BOOL(WINAPI* VerifyScreenSavePwdProc)(HWND window);
typedef HIMC(WINAPI* ImmAssociateContextProc)(HWND, HIMC);

struct SaverWindow;

// The scene layer's answer to one message: true with *result when it handled it; false
// and the class procedure applies the saver's own rules (dismissal, password,
// DefWindowProcA).
using SceneHandler = bool (*)(SaverWindow& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result);
// The run once the window exists: pumps and draws until WM_QUIT, answers its code.
using SceneRun = int (*)(SaverWindow& saver);

struct SceneLayer {
  SceneHandler Handle;  // every message the class procedure does not keep for itself
  SceneRun Run;         // the scene window's frame loop; a message-only loop in tests
};

// The scene's GL surface, the one the frame loop draws on.
struct SceneSurface {
  HDC DC;               // the window's private DC (CS_OWNDC), valid from create to destroy
  HGLRC Context;        // the GL context made for DC
  bool Ready;           // set-up finished: the context is current and the scene built
  bool LayoutStale;     // the monitors may have changed: take the layout at the next frame
  bool PerMonitor;      // the "Monitors" value that Layout was taken with
  SceneLayout Layout;   // where the frames go; Whole until a layout says otherwise
  int64_t ShownStep;    // the step the window shows; -1 when it shows none (new, painted over)
};

struct SaverWindow {
  HWND Window;                              // the window RunSaver made; null if none
  SceneLayer Scene;                         // what RunSaver was given
  bool Preview;                             // the window is a preview child; never cleared
  POINT LastCursorPos;                      // reference of the mouse-move rule, in screen pixels
  bool CloseAllowed;                        // a close was accepted; never cleared
  bool InVerify;                            // a verification request is being answered
  VerifyScreenSavePwdProc PasswordVerifier; // non-null exactly while a password is in force
  HMODULE PasswordModule;                   // PASSWORD.CPL while loaded, else null
  uint32_t LastVerifyTick;                  // GetTickCount when the last verification ended
  UINT AutoPlayMessage;                     // "QueryCancelAutoPlay" on 95/98; 0 elsewhere
  HMODULE ImmModule;                        // IMM32.DLL, only if the process had it loaded
  ImmAssociateContextProc ImmAssociateProc; // its ImmAssociateContext, or null
  HIMC SavedImeContext;                     // the input context detached at creation
  SceneSurface Surface;                     // the scene window's part
};

// A saver before its run: nothing loaded, no window, no verification yet, no layout
// taken and nothing shown.
inline SaverWindow NewSaverWindow() {
  SaverWindow saver = {};
  saver.LastVerifyTick = NoVerifyYet;
  saver.Surface.LayoutStale = true;
  saver.Surface.ShownStep = -1;
  return saver;
}

// Runs the saver, `scene` behind the class procedure: full screen when `parent` is null,
// else a preview filling `parent`. Returns the quit code (0); 0 when another full-screen
// saver, shown, was raised instead (a hidden window of its class and title does not
// count); -1 when the layer is incomplete or the class or the window cannot be made
// (nothing ran).
int RunSaver(HWND parent, SceneLayer scene);
// The state of the last RunSaver (after it returned, what it left).
const SaverWindow& LastSaverRun();
// The class's procedure: input method, cursor, preview help, dropped system commands,
// the closing state; then the scene layer. What the layer does not handle meets the
// full-screen dismissal rules, password verification on the 95/98 family and the
// AutoPlay query, then DefWindowProcA; preview and an accepted close apply no rule.
// All of it under the fault guard (GuardedProcedureCall).
LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handles every message already waiting for this thread, never blocks. False on WM_QUIT,
// with its code in *code.
bool PumpSaverMessages(int* code);
// Blocks until a message or input arrives for this thread (one already queued counts)
// or `milliseconds` pass; INFINITE: no limit.
void WaitForSaverMessage(DWORD milliseconds);
