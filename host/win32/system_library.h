// The one way the program loads a component of the platform.
#pragma once
#include <windows.h>

// `file` from the system folder (GetSystemDirectoryA) by its full path, never by bare
// name, its own imports resolved from that folder too; null when the folder cannot be
// had, the path does not fit MAX_PATH, or the file is absent or does not load.
HMODULE LoadSystemComponent(const char* file);
