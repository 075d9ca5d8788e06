// The fault guard: a processor fault that nothing handled must not leave the platform
// believing a saver runs, nor end the process with a mode's success. It takes the faults
// that escape the whole program (the unhandled-exception filter) and those raised inside
// the program's own window and dialog procedures, which the platform's callback filter
// would otherwise swallow (Wine, and some 64-bit Windows versions): the platform's
// report, the screen-saver-running flag cleared, the fault's code as exit code.
#pragma once
#include <windows.h>

// Makes the guard the process's unhandled-exception filter, keeping the filter before it.
void InstallFaultGuard();
// Puts back the filter from before InstallFaultGuard; nothing when it was not installed.
void RemoveFaultGuard();
// Calls `procedure` with the message inside a frame of the guard's and answers its
// result. A processor fault (access violation, illegal or privileged instruction,
// integer or floating-point trap, stack overflow, misaligned or unreadable data) raised
// in it that no deeper handler took goes to the guard right there: the platform's report,
// then the running flag cleared and ExitProcess with the fault's code, unless the report
// resumes the program. A fault that a deeper handler takes (a driver's own) and every
// other exception (a C++ throw, a breakpoint) pass by untouched. x86_64 only.
LRESULT GuardedProcedureCall(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
