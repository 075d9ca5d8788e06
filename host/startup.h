// Process start: the platform family and instance handle every mode reads, and the
// mode dispatcher.
#pragma once
#include <windows.h>

extern HINSTANCE InstanceHandle;  // the executable's instance; set before any mode runs
extern bool IsWin9x;              // GetVersionExA reports the Windows 95/98/Me family
