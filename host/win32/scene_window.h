// The scene's part of the saver window: the GL context, one frame per paint request,
// a reseed per erase request; everything else goes on to DefaultSaverProc.
#pragma once
#include <windows.h>

// Reloads the settings first, on every message. WM_CREATE loads OpenGL and GLU from the
// system folder and sets up GL (a failure, a missing library or entry included, shows
// one "Error" box and posts quit 0), WM_PAINT draws a frame without validating (the
// frame loop), WM_ERASEBKGND reseeds from the clock, WM_DESTROY releases GL and posts
// quit 0. Paint requests before set-up has finished, or after it failed, draw nothing.
// Full screen over several monitors (unless "Monitors" is 0) a frame draws the scene on
// each monitor, advanced once; WM_DISPLAYCHANGE takes the monitors anew at the next
// frame. The preview, one monitor and "Monitors" 0 draw one scene over the window.
LRESULT SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
