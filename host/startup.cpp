/*
 * Gives the shared startup state its storage, null and false until assigned.
 */
#include "host/startup.h"

HINSTANCE InstanceHandle = nullptr;
bool IsWin9x = false;
