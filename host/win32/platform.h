// What every mode may read about the process: set once by HostMain, before any mode.
#pragma once
#include <windows.h>

extern HINSTANCE InstanceHandle;  // the executable's instance
extern bool IsWin9x;              // GetVersionExA reports the Windows 95/98/Me family
