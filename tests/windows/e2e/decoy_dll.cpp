// A decoy for a system DLL that the platform does not pin to its own folder, built as
// opengl32.dll and as glu32.dll. Its entry point leaves an empty marker file "<its own
// path>.ran" beside itself, so a script sees whether any program ever loaded it. It
// exports nothing: Wine still starts a program that imports it at link time (it stubs
// the missing entries), so such a program shows the fault by the marker.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 8];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcatA(path, ".ran");
  HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}
