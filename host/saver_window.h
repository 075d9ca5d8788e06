// The saver window: class, full-screen and preview shapes, message loop, and the
// rules that dismiss a full-screen saver.
#pragma once
#include <windows.h>

extern bool PreviewMode;  // the saver window is a preview child

// Runs the saver: full screen when `parent` is null, else a preview filling `parent`.
// Returns the quit code (0), 0 when another full-screen saver was raised instead.
int RunSaver(HWND parent);
// The class's procedure: host concerns, then SceneWindowProc.
LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Dismissal rules, the AutoPlay query and password verification, then DefWindowProcA.
LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
