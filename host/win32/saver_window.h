// The saver window: class, full-screen and preview shapes, message loop, and the
// rules that dismiss a full-screen saver.
#pragma once
#include <windows.h>

extern bool PreviewMode;     // the saver window is a preview child; never cleared
extern POINT LastCursorPos;  // reference of the mouse-move rule, in screen pixels

// The procedure the class procedure hands every message on to: the scene window's
// (SceneWindowProc) in the program, a recording stand-in in tests. It passes what it
// does not handle to DefaultSaverProc.
using SceneProcedure = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the saver, `scene` behind the class procedure: full screen when `parent` is null,
// else a preview filling `parent`. Returns the quit code (0); 0 when another full-screen
// saver, shown, was raised instead (a hidden window of its class and title does not
// count); -1 when `scene` is null or the class or the window cannot be made (nothing
// ran).
int RunSaver(HWND parent, SceneProcedure scene);
// The class's procedure: input method, cursor, preview help, dropped system commands,
// the closing state; everything else goes to the scene procedure RunSaver was given.
LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Full-screen dismissal rules, password verification on the 95/98 family and the
// AutoPlay query; then DefWindowProcA. Preview and an accepted close apply no rule.
LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
