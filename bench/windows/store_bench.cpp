// Cost of one LoadSettings under Wine: the saver makes one per window message, so at
// least one per frame; and of the full-screen saver's one LoadPerMonitorSetting a frame.
#include <windows.h>

#include "bench/windows/timing.h"
#include "host/win32/registry_store.h"
#include "settings/settings.h"

int main() {
  const char* key = "Software\\Vantorix\\Quillomarent";
  RegDeleteTreeA(HKEY_CURRENT_USER, key);
  Report("LoadSettings, no key (defaults)", NanosecondsPerCall(LoadSettings, 2000));
  Settings = SettingsRecord{215, 24, 5, 15};
  SaveSettings();
  Report("LoadSettings, key with four values", NanosecondsPerCall(LoadSettings, 2000));
  Report("LoadPerMonitorSetting, no Monitors value", NanosecondsPerCall([] { LoadPerMonitorSetting(); }, 2000));
  Report("SaveSettings", NanosecondsPerCall(SaveSettings, 500));
  RegDeleteTreeA(HKEY_CURRENT_USER, key);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vantorix");
  return 0;
}
