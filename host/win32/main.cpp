// The process entry of Quillomarent.scr.
#include <windows.h>

#include "host/command_line.h"
#include "host/win32/scene_window.h"
#include "host/win32/startup.h"
#include "scene/scene_session.h"

namespace {
// Steps a whole character of the ANSI code page, so a double-byte character's second
// byte is never taken for a quote or a blank.
const char* NextCharacter(const char* at) { return CharNextA(at); }
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  StartSceneProcess();  // the first six draws, in every mode, before the command line
  // The entry's own arguments are not used: the whole line comes from the platform.
  const char* tail = FindCommandTail(GetCommandLineA(), NextCharacter);
  ExitProcess(UINT(HostMain(GetModuleHandleA(nullptr), tail, SceneWindowLayer)));
}
