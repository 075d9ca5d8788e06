/*
 * Defines two shared globals; while IsWin9x is false, password loading does nothing.
 */
#include "host/win32/platform.h"

HINSTANCE InstanceHandle = nullptr;
bool IsWin9x = false;
