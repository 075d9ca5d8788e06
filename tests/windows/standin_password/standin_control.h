// The stand-ins' control key, HKCU\Software\QuillomarentTest\PasswordStandIn: the test
// writes what a stand-in is to do there, and the stand-in writes what it was asked.
#pragma once
#include <windows.h>

#include <cstring>

namespace {

const char ControlKey[] = "Software\\QuillomarentTest\\PasswordStandIn";

inline DWORD ReadControl(const char* name, DWORD fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ControlKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return fallback;
  }
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  const LONG read =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return (read == ERROR_SUCCESS && type == REG_DWORD) ? value : fallback;
}

inline void WriteControlValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ControlKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

inline void WriteControl(const char* name, DWORD value) { WriteControlValue(name, REG_DWORD, &value, sizeof value); }

// A null text is written as an empty string.
inline void WriteControlText(const char* name, const char* text) {
  if (text == nullptr) text = "";
  WriteControlValue(name, REG_SZ, text, DWORD(std::strlen(text) + 1));
}

}  // namespace
