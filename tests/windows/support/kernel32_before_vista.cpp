// A stand-in for the kernel32 of Windows XP and older, as far as the saver's
// single-instance check asks it: OpenProcess and GetLongPathNameA (passed on to the real
// ones), and no QueryFullProcessImageNameA, which came with Vista.
#include <windows.h>

extern "C" HANDLE WINAPI StandInOpenProcess(DWORD access, BOOL inherit, DWORD processId) {
  return OpenProcess(access, inherit, processId);
}

extern "C" DWORD WINAPI StandInGetLongPathNameA(LPCSTR path, LPSTR longPath, DWORD size) {
  return GetLongPathNameA(path, longPath, size);
}
