#include "host/win32/registry_store.h"

#include <windows.h>

#include <vector>

#include "host/monitor_layout.h"
#include "settings/settings.h"
#include "settings/store_values.h"

namespace {
const char StoreKey[] = "Software\\Vantorix\\Quillomarent";

// A string (REG_SZ or REG_EXPAND_SZ, as policy tools write numbers) is read whole and
// taken by StoredTextNumber; REG_EXPAND_SZ is not expanded. Any other type is read into a
// fresh 4-byte buffer, so one long or failed value never changes how the next is read;
// longer than 4 bytes fails. A value rewritten between the two queries, so that it no
// longer fits what the first found, counts as not read: the next load reads it afresh.
bool QueryNumber(HKEY key, const char* name, uint32_t* out) {
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::vector<char> text(size);
    DWORD read = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &read) != ERROR_SUCCESS)
      return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    return StoredTextNumber(text.data(), read, out);
  }
  BYTE bytes[4] = {0, 0, 0, 0};
  size = sizeof bytes;
  if (RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS) return false;
  if (type == REG_SZ || type == REG_EXPAND_SZ) return false;
  *out = StoredNumber(bytes, size);
  return true;
}

LONG SetNumber(HKEY key, const char* name, uint32_t value) {
  const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  return RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes);
}
}  // namespace

void LoadSettings() {
  StoreReading readings[StoreValueCount] = {};  // none read: the defaults
  HKEY key;
  // No key (absent or unreadable): nothing is written and no key is created.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, StoreKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    for (int value = 0; value < StoreValueCount; ++value)
      readings[value].read = QueryNumber(key, StoreValueNames[value], &readings[value].number);
    RegCloseKey(key);
  }
  Settings = SettingsFromStore(readings);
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

long SaveSettings() {
  HKEY key;
  const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, StoreKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                       nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) return created;
  const uint32_t numbers[StoreValueCount] = {uint32_t(Settings.MainColour), StoredFromReal(Settings.Coverage),
                                             StoredFromReal(Settings.ChangeRate), uint32_t(Settings.SpawnPoints)};
  LONG first = ERROR_SUCCESS;
  for (int value = 0; value < StoreValueCount; ++value) {
    const LONG written = SetNumber(key, StoreValueNames[value], numbers[value]);
    if (first == ERROR_SUCCESS) first = written;
  }
  RegCloseKey(key);
  return first;
}
