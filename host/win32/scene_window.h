// The scene's part of the saver window: the GL context, a reseed per erase request, and
// the window as the frame loop's one surface (one view per monitor, or one over it).
#pragma once
#include <windows.h>

#include "host/frame_loop.h"
#include "host/win32/saver_window.h"

// The scene layer the program hands RunSaver: SceneWindowMessage and RunSceneWindow.
extern const SceneLayer SceneWindowLayer;

// Reloads the settings first, on every message. WM_CREATE loads OpenGL and GLU from the
// system folder and sets up GL (a failure, a missing library or entry included, shows
// one "Error" box and posts quit 0), then asks for a swap interval of 1 where
// WGL_EXT_swap_control is listed; WM_PAINT validates and has the next frame redraw the
// window; WM_ERASEBKGND reseeds from the clock; WM_DISPLAYCHANGE takes the monitors anew
// at the next frame; WM_DESTROY releases GL and posts quit 0. Handles those five, and
// leaves every other message (and WM_DISPLAYCHANGE after it) to the saver's rules.
bool SceneWindowMessage(SaverWindow& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result);
// The window as a frame target: one surface, ready once set-up has finished. Poll
// handles every waiting message (WM_QUIT ends with its code); each frame reloads the
// settings and draws one view per monitor (full screen over several unless "Monitors"
// is 0) or one over the window (the preview, one monitor, "Monitors" 0); Wait returns
// on any message or input, or at the time asked.
FrameTarget SceneFrameTarget(SaverWindow& saver);
// RunFrameLoop on SceneFrameTarget at 60 steps a second until WM_QUIT; its code.
int RunSceneWindow(SaverWindow& saver);
