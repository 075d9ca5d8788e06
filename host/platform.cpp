/*
 * Defines the process-wide instance handle and platform flag, null and false initially.
 */
#include "host/platform.h"

HINSTANCE InstanceHandle = nullptr;
bool IsWin9x = false;
