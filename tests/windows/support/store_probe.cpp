// Test probe: a second process that loads the settings in a loop, as a running saver
// does on every message, until MainColour is 77 (exit 0) or 5 s pass (exit 1).
#include <windows.h>

#include <cstdio>

#include "host/win32/registry_store.h"
#include "settings/settings.h"

int main() {
  LoadSettings();
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "QuillomarentStoreProbeReady");
  if (ready != nullptr) SetEvent(ready);
  const DWORD start = GetTickCount();
  while (Settings.MainColour != 77 && GetTickCount() - start < 5000) {
    Sleep(1);
    LoadSettings();
  }
  std::printf("%d %g %g %d\n", Settings.MainColour, Settings.Coverage, Settings.ChangeRate, Settings.SpawnPoints);
  return Settings.MainColour == 77 ? 0 : 1;
}
