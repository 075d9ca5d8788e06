#include "host/win32/system_library.h"

#include "host/path_join.h"

// By full path: a file of that name beside the program or in the current folder would
// otherwise answer for the platform's component. LOAD_WITH_ALTERED_SEARCH_PATH (known
// to the 95/98 family too) makes the component's own imports resolve from its folder
// rather than the program's. LOAD_LIBRARY_SEARCH_SYSTEM32 is not used: the 95/98 family
// and unpatched NT 6.1 refuse it.
HMODULE LoadSystemComponent(const char* file) {
  char path[MAX_PATH];
  path[0] = '\0';
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  if (!AppendFileToFolder(path, sizeof path, length, file)) return nullptr;
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
