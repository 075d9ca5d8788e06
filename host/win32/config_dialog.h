// The configuration dialog, template 2003: one slider per setting; OK saves, Cancel
// does not.
#pragma once
#include <windows.h>

// Dialog procedure for template 2003. WM_INITDIALOG loads the settings and sets the
// four sliders, answering TRUE so the focus goes to Cancel; above 100 % display scale it
// also stretches the colour strip by that scale (released at WM_DESTROY), so the strip
// keeps its width under the MainColour slider. Command 1 (OK) turns the positions into
// settings, saves them and ends the dialog with 1, or, when the save fails, shows a
// message box captioned "Quillomarent" with the system's reason and leaves the dialog
// open; command 1012
// (Cancel) ends it with 1 and saves nothing. WM_CTLCOLORSTATIC for the colour strip sets
// the stretch mode COLORONCOLOR on the strip's DC, so a strip drawn narrower than its
// bitmap shows only the bitmap's own colours, and answers FALSE (the default colours).
// Every other command, IDCANCEL from Esc or a close request included, and every other
// message answer FALSE and change nothing. All of it under the fault guard
// (GuardedProcedureCall).
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Nothing needs preparing before the dialog is created: comctl32 registers the trackbar
// class when it is loaded with the executable, which the import of InitCommonControls
// guarantees.
