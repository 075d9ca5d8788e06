// Registry helpers for tests: DWORDs anywhere under HKEY_CURRENT_USER, and the settings'
// store put into a known state for a test and cleared afterwards.
#pragma once
#include <windows.h>

#include <sddl.h>

#include <cstdint>
#include <vector>

namespace test_registry {

// A DWORD under HKEY_CURRENT_USER, the key made when missing.
inline void SetDword(const char* path, const char* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// A DWORD under HKEY_CURRENT_USER; 0 when missing.
inline DWORD GetDword(const char* path, const char* name) {
  DWORD value = 0, size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, path, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

}  // namespace test_registry

namespace test_store {

constexpr const char* KeyPath = "Software\\Vantorix\\Quillomarent";
constexpr const char* ParentPath = "Software\\Vantorix";

// Gives the store's key the access that `sddl` describes (a DACL in SDDL), as a policy
// can; the owner keeps the right to change it back.
inline bool SetKeyAccess(const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr)) return false;
  HKEY key;
  LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, WRITE_DAC, &key);
  if (result == ERROR_SUCCESS) {
    result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    RegCloseKey(key);
  }
  LocalFree(descriptor);
  return result == ERROR_SUCCESS;
}

// The key as a user meets one a policy made read-only: everyone may read it, no one may
// create it for writing or set a value. Delete() undoes it.
inline bool MakeKeyReadOnly() { return SetKeyAccess("D:P(A;;KR;;;WD)"); }

// Deletes the store's key and its parent, whatever they hold and whoever may write them.
inline void Delete() {
  SetKeyAccess("D:P(A;;KA;;;WD)");
  RegDeleteTreeA(HKEY_CURRENT_USER, ParentPath);
  RegDeleteKeyA(HKEY_CURRENT_USER, ParentPath);
}

inline bool KeyExists() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Makes the store's key impossible to create: a non-volatile key cannot be made under
// a volatile parent, so the parent is made volatile. Delete() undoes it.
inline bool MakeKeyUncreatable() {
  HKEY parent;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ParentPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &parent,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(parent);
  return true;
}

// Creates the key, empty.
inline void CreateEmpty() {
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  RegCloseKey(key);
}

// Writes one value with exactly the type and bytes given.
inline void Write(const char* name, DWORD type, const std::vector<uint8_t>& bytes) {
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  RegSetValueExA(key, name, 0, type, bytes.data(), DWORD(bytes.size()));
  RegCloseKey(key);
}

inline void WriteDword(const char* name, uint32_t value) {
  Write(name, REG_DWORD, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

struct Stored {
  bool present;
  DWORD type;
  DWORD size;
  uint32_t value;
};

inline Stored Read(const char* name) {
  Stored s{false, 0, 0, 0};
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
  BYTE bytes[16] = {};
  s.size = sizeof bytes;
  s.present = RegQueryValueExA(key, name, nullptr, &s.type, bytes, &s.size) == ERROR_SUCCESS;
  s.value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  RegCloseKey(key);
  return s;
}

}  // namespace test_store
