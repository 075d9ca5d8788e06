#include "host/win32/registry_store.h"

#include <windows.h>

#include "host/monitor_layout.h"
#include "settings/settings.h"
#include "settings/store_values.h"

namespace {
const char StoreKey[] = "Software\\Vantorix\\Quillomarent";

// A fresh 4-byte buffer and size for every query, so one long or failed value never
// changes how the next is read. Any type is accepted; longer than 4 bytes fails.
bool QueryNumber(HKEY key, const char* name, uint32_t* out) {
  BYTE bytes[4] = {0, 0, 0, 0};
  DWORD size = sizeof bytes;
  if (RegQueryValueExA(key, name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) return false;
  *out = StoredNumber(bytes, size);
  return true;
}

void SetNumber(HKEY key, const char* name, uint32_t value) {
  const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);  // a failed write does not stop the others
}
}  // namespace

void LoadSettings() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, StoreKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    UseDefaultSettings();  // nothing is written, no key is created
    return;
  }
  uint32_t stored;
  if (QueryNumber(key, "MainColour", &stored)) Settings.MainColour = int32_t(stored);
  if (QueryNumber(key, "Coverage", &stored)) Settings.Coverage = RealFromStored(stored);
  if (QueryNumber(key, "ChangeRate", &stored)) Settings.ChangeRate = RealFromStored(stored);
  if (QueryNumber(key, "SpawnPoints", &stored)) Settings.SpawnPoints = int32_t(stored);
  RegCloseKey(key);
}

bool LoadPerMonitorSetting() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, StoreKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return PerMonitorFromStored(false, 0);
  uint32_t stored = 0;
  const bool read = QueryNumber(key, "Monitors", &stored);
  RegCloseKey(key);
  return PerMonitorFromStored(read, stored);
}

void SaveSettings() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, StoreKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  SetNumber(key, "MainColour", uint32_t(Settings.MainColour));
  SetNumber(key, "Coverage", StoredFromReal(Settings.Coverage));
  SetNumber(key, "ChangeRate", StoredFromReal(Settings.ChangeRate));
  SetNumber(key, "SpawnPoints", uint32_t(Settings.SpawnPoints));
  RegCloseKey(key);
}
