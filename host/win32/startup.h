// Process start: the platform family and instance handle every mode reads, the mode
// the command line names, and the guard that keeps a fault from leaving the platform's
// screen-saver-running flag set.
#pragma once
#include <windows.h>

#include "host/win32/platform.h"
#include "host/win32/saver_window.h"

// Records the instance and platform, then runs the mode `tail` names under the fault
// guard; the saver modes run `scene` behind the saver window (RunSaver). Results: the
// mode's (0 saver and password change, 1 dialog), -1 for no mode, a preview without a
// usable window (none, the desktop, or a saver window), or a password change outside
// 95/98.
int HostMain(HINSTANCE instance, const char* tail, SceneLayer scene);
// Dialog 2003 with ConfigDialogProc, owned by `owner` (may be null); 1 after either
// button, -1 when the dialog cannot be made.
int ShowConfigDialog(HWND owner);
