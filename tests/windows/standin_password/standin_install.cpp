// quillo-standin-install install|remove [PROGRAM ...]
// Test set-up and clean-up for the password tests, run under Wine in the test prefix:
//   install  copies standin\PASSWORD.CPL and standin\MPR.DLL (beside this tool) into the
//            system folder, keeping Wine's own MPR.DLL as MPR.DLL.wine, and gives each
//            PROGRAM (an executable's file name, e.g. password_test.exe) the Windows 98
//            platform and the stand-in MPR.DLL: HKCU\Software\Wine\AppDefaults\PROGRAM,
//            Version=win98, and its DllOverrides, mpr=native (Wine's own MPR.DLL is
//            built in and would be taken first). Wine reads the platform when a process
//            starts, so this must run before the tests.
//   remove   deletes the system folder's PASSWORD.CPL, puts Wine's MPR.DLL back and
//            deletes those AppDefaults keys.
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

bool SetText(const std::string& path, const char* name, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                  DWORD(std::strlen(text) + 1));
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

bool SetWin98(const char* program) {
  const std::string name = std::string(AppDefaultsKey) + program;
  return SetText(name, "Version", "win98") && SetText(name + "\\DllOverrides", "mpr", "native");
}

// Wine's own MPR.DLL is kept beside it the first time and put back by remove.
bool InstallMpr(const std::string& source) {
  const std::string target = SystemFile("MPR.DLL"), kept = target + ".wine";
  if (GetFileAttributesA(kept.c_str()) == INVALID_FILE_ATTRIBUTES &&
      !CopyFileA(target.c_str(), kept.c_str(), TRUE)) {
    return false;
  }
  return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

void RemoveMpr() {
  const std::string target = SystemFile("MPR.DLL"), kept = target + ".wine";
  if (GetFileAttributesA(kept.c_str()) != INVALID_FILE_ATTRIBUTES)
    MoveFileExA(kept.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int Install(int count, char** programs) {
  const std::string source = OwnFolder() + "\\standin\\PASSWORD.CPL";
  const std::string target = SystemFile("PASSWORD.CPL");
  if (target.empty() || !CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy %s to %s (error %lu)\n", source.c_str(), target.c_str(),
                 GetLastError());
    return 1;
  }
  if (!InstallMpr(OwnFolder() + "\\standin\\MPR.DLL")) {
    std::fprintf(stderr, "cannot put the stand-in MPR.DLL in the system folder (error %lu)\n", GetLastError());
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    if (!SetWin98(programs[i])) {
      std::fprintf(stderr, "cannot set the win98 platform for %s\n", programs[i]);
      return 1;
    }
  }
  ResetSharedState();
  std::printf("stand-ins PASSWORD.CPL and MPR.DLL in the system folder; win98 for %d program(s)\n", count);
  return 0;
}

int Remove(int count, char** programs) {
  const std::string target = SystemFile("PASSWORD.CPL");
  if (!target.empty()) DeleteFileA(target.c_str());
  RemoveMpr();
  for (int i = 0; i < count; ++i) {
    RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(AppDefaultsKey) + programs[i]).c_str());  // the key too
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
