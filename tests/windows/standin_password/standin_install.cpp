// quillo-standin-install install|remove [PROGRAM ...]
// Test set-up and clean-up for the password tests, run under Wine in the test prefix:
//   install  copies standin\PASSWORD.CPL (beside this tool) into the system folder and
//            gives each PROGRAM (an executable's file name, e.g. password_test.exe) the
//            Windows 98 platform: HKCU\Software\Wine\AppDefaults\PROGRAM, Version=win98.
//            Wine reads that when a process starts, so it must run before the tests.
//   remove   deletes the system folder's PASSWORD.CPL and those AppDefaults keys.
// Both reset what the tests touch: the stand-in's control key, the desktop's
// "ScreenSaveUsePassword" and the platform's screen-saver-running flag.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char ControlKey[] = "Software\\QuillomarentTest\\PasswordStandIn";
const char AppDefaultsKey[] = "Software\\Wine\\AppDefaults\\";

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string OwnFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  return Folder(path);
}

std::string SystemFile(const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return std::string();
  return std::string(folder) + "\\" + name;
}

void ResetSharedState() {
  RegDeleteKeyA(HKEY_CURRENT_USER, ControlKey);
  HKEY desktop = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &desktop) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(desktop, "ScreenSaveUsePassword");
    RegCloseKey(desktop);
  }
  BOOL previous = FALSE;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
}

bool SetWin98(const char* program) {
  const std::string name = std::string(AppDefaultsKey) + program;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  static const char version[] = "win98";
  const LONG set = RegSetValueExA(key, "Version", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(version), sizeof version);
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

int Install(int count, char** programs) {
  const std::string source = OwnFolder() + "\\standin\\PASSWORD.CPL";
  const std::string target = SystemFile("PASSWORD.CPL");
  if (target.empty() || !CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy %s to %s (error %lu)\n", source.c_str(), target.c_str(),
                 GetLastError());
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    if (!SetWin98(programs[i])) {
      std::fprintf(stderr, "cannot set the win98 platform for %s\n", programs[i]);
      return 1;
    }
  }
  ResetSharedState();
  std::printf("stand-in PASSWORD.CPL in %s; win98 for %d program(s)\n", target.c_str(), count);
  return 0;
}

int Remove(int count, char** programs) {
  const std::string target = SystemFile("PASSWORD.CPL");
  if (!target.empty()) DeleteFileA(target.c_str());
  for (int i = 0; i < count; ++i) {
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(AppDefaultsKey) + programs[i]).c_str());
  }
  ResetSharedState();
  if (!target.empty() && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "%s is still there\n", target.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "install") == 0) return Install(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "remove") == 0) return Remove(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: quillo-standin-install install|remove [PROGRAM.exe ...]\n");
  return 2;
}
