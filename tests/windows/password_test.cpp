// Password protection under Wine. Built twice: password_test runs on the Windows 98
// platform (Wine's per-program AppDefaults, set by quillo-standin-install before the
// tests), password_nt_test (QUILLO_EXPECT_NT_FAMILY) on Wine's default NT platform. Both
// find the project's stand-in PASSWORD.CPL in the prefix's system folder and a decoy
// that accepts everything beside themselves.
//
// A hidden window stands in for the saver's procedure chain: it answers WM_APP as the
// saver does (its PasswordVerifier, or 1 without one), puts WM_CLOSE to VerifyPassword, and
// records WM_APP, WM_CLOSE and WM_TIMER with the InVerify state it saw. Saver is the
// saver's state that the password calls are given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/password_rules.h"
#include "host/win32/password.h"
#include "host/win32/platform.h"

namespace {

const char StandInKey[] = "Software\\QuillomarentTest\\PasswordStandIn";
const char DesktopKey[] = "Control Panel\\Desktop";
const char FlagName[] = "ScreenSaveUsePassword";
const char WindowClass[] = "QuilloPasswordTestWindow";

// ---- registry and platform state -------------------------------------------------

DWORD StandInValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, StandInKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG read = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? value : 0;
}

void SetStandIn(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, StandInKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void SetFlag(DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, FlagName, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void SetFlagDword(DWORD value) { SetFlag(REG_DWORD, &value, sizeof value); }

void ClearFlag() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, FlagName);
  RegCloseKey(key);
}

bool RunningFlag() {
  BOOL running = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  return running != FALSE;
}

void ClearRunningFlag() {
  BOOL previous = FALSE;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
}

bool PlatformIsWin9x() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

std::string SystemFile(const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  return (length == 0 || length >= sizeof folder) ? std::string() : std::string(folder) + "\\" + name;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Any file named PASSWORD.CPL, wherever it came from.
bool ComponentLoaded() { return GetModuleHandleA("PASSWORD.CPL") != nullptr; }

// ---- the recording window ----------------------------------------------------------

struct Event {
  UINT message;
  bool inVerify;  // Saver.InVerify when the message arrived
  int verified;   // WM_CLOSE: what VerifyPassword answered (0 or 1); -1 for the others
};

std::vector<Event> Events;
SaverWindow Saver = NewSaverWindow();

LRESULT CALLBACK RecordingSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_APP:
      Events.push_back({message, Saver.InVerify, -1});
      return Saver.PasswordVerifier != nullptr ? Saver.PasswordVerifier(window) : 1;
    case WM_CLOSE: {
      const size_t at = Events.size();
      Events.push_back({message, Saver.InVerify, -1});
      Events[at].verified = VerifyPassword(Saver, window) ? 1 : 0;
      return 0;
    }
    case WM_TIMER:
      Events.push_back({message, Saver.InVerify, -1});
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

const char* MessageName(UINT message) {
  switch (message) {
    case WM_APP: return "WM_APP";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_TIMER: return "WM_TIMER";
    default: return "?";
  }
}

std::string Describe(const Event* event) {
  if (event == nullptr) return "-";
  std::string text = MessageName(event->message);
  text += event->inVerify ? " in-verify" : " idle";
  if (event->verified >= 0) text += event->verified ? " -> allowed" : " -> refused";
  return text;
}

bool Same(const Event& a, const Event& b) {
  return a.message == b.message && a.inVerify == b.inVerify && a.verified == b.verified;
}

void ExpectEvents(const std::vector<Event>& expected) {
  bool same = expected.size() == Events.size();
  for (size_t i = 0; same && i < expected.size(); ++i) same = Same(expected[i], Events[i]);
  if (same) return;
  std::string table = "  #  expected                        actual\n";
  const size_t rows = expected.size() > Events.size() ? expected.size() : Events.size();
  for (size_t i = 0; i < rows; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-2zu %-31s %s\n", i,
                  Describe(i < expected.size() ? &expected[i] : nullptr).c_str(),
                  Describe(i < Events.size() ? &Events[i] : nullptr).c_str());
    table += line;
  }
  ADD_FAILURE() << "messages the saver window received:\n" << table;
}

const Event Prompt = {WM_APP, true, -1};
const Event TimerDuringPrompt = {WM_TIMER, true, -1};
const Event CloseRefusedDuringPrompt = {WM_CLOSE, true, 0};

HCURSOR Arrow() { return LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)); }

// Each case starts with no flag, no stand-in settings, the running flag clear, the host
// flags false and a fresh window, and leaves the same behind.
class Password : public ::testing::Test {
 protected:
  void SetUp() override {
    IsWin9x = PlatformIsWin9x();
#if QUILLO_EXPECT_NT_FAMILY
    ASSERT_FALSE(IsWin9x) << "this program must run on Wine's default NT platform";
#else
    ASSERT_TRUE(IsWin9x) << "Wine does not report Windows 98 for this program: "
                            "quillo-standin-install install password_test.exe must run first";
#endif
    ASSERT_TRUE(FileExists(SystemFile("PASSWORD.CPL"))) << "stand-in not installed in the system folder";
    RegDeleteKeyA(HKEY_CURRENT_USER, StandInKey);
    ClearFlag();
    ClearRunningFlag();
    Saver = NewSaverWindow();
    Events.clear();
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = RecordingSaverProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.lpszClassName = WindowClass;
      ASSERT_NE(RegisterClassA(&windowClass), 0);
      registered = true;
    }
    window = CreateWindowExA(0, WindowClass, "Screen Saver", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetCursor(Arrow());
  }

  void TearDown() override {
    UnloadPasswordModule(Saver);
    if (window != nullptr) DestroyWindow(window);
    // Cases run one per process under CTest; run together, a later case must not fall
    // inside the guard of this one's last prompt.
    if (StandInValue("Calls") != 0) Sleep(VerifyGuardMs + 50);
    RegDeleteKeyA(HKEY_CURRENT_USER, StandInKey);
    ClearFlag();
    ClearRunningFlag();
  }

  HWND window = nullptr;
};

#if QUILLO_EXPECT_NT_FAMILY

// Its own suite name, so the two programs' cases keep distinct CTest names.
using PasswordNt = Password;
#define PLATFORM_SUITE PasswordNt

TEST(NtPlatform, GetVersionReportsTheNtFamily) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
}

// The flag is set and the component is in place, yet nothing is loaded or asked.
TEST_F(PasswordNt, NtFamilyLoadsNothingAndTheFirstCloseGoesThrough) {
  SetFlagDword(1);
  SetStandIn("Answer", 0);
  LoadPasswordModule(Saver);
  EXPECT_EQ(Saver.PasswordVerifier, nullptr);
  EXPECT_FALSE(ComponentLoaded());
  EXPECT_FALSE(RunningFlag());
  SetSaverRunning(true);
  EXPECT_FALSE(RunningFlag()) << "SetSaverRunning must do nothing on the NT family";

  EXPECT_TRUE(VerifyPassword(Saver, window));
  EXPECT_TRUE(Saver.CloseAllowed);
  ExpectEvents({});
  EXPECT_EQ(StandInValue("Calls"), 0u);
  EXPECT_EQ(GetCursor(), Arrow());
}

#else

#define PLATFORM_SUITE Password

TEST(Win98Platform, GetVersionReportsWindows98) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  EXPECT_EQ(version.dwMajorVersion, 4u);
  EXPECT_EQ(version.dwMinorVersion, 10u);
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::string OwnFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return (length == 0 || length >= sizeof path) ? std::string() : FolderOf(path);
}

// The file of the module that holds `address`, without touching its reference count.
std::string ModuleFileOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<const char*>(address), &module)) {
    return std::string();
  }
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  return (length == 0 || length >= sizeof path) ? std::string() : std::string(path);
}

bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

struct FlagCase {
  const char* what;
  bool present;
  DWORD type;
  std::vector<BYTE> data;
  bool inForce;
};

TEST_F(Password, FlagDecidesWhetherAPasswordIsInForce) {
  const FlagCase cases[] = {
      {"missing", false, REG_NONE, {}, false},
      {"DWORD 0", true, REG_DWORD, {0, 0, 0, 0}, false},
      {"DWORD 1", true, REG_DWORD, {1, 0, 0, 0}, true},
      {"DWORD 0x01000000", true, REG_DWORD, {0, 0, 0, 1}, true},
      {"binary 4 bytes 1", true, REG_BINARY, {1, 0, 0, 0}, true},
      {"binary 4 zero bytes", true, REG_BINARY, {0, 0, 0, 0}, false},
      {"binary 1 zero byte (the rest of the buffer must be 0)", true, REG_BINARY, {0}, false},
      {"binary 2 bytes 0x0100", true, REG_BINARY, {0, 1}, true},
      {"empty binary", true, REG_BINARY, {}, false},
      {"string \"1\"", true, REG_SZ, {'1', 0}, true},
      {"empty string", true, REG_SZ, {0}, false},
      {"binary 5 bytes: longer than 4", true, REG_BINARY, {1, 0, 0, 0, 0}, false},
      {"QWORD 1: longer than 4", true, REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearFlag();
    if (c.present) SetFlag(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    LoadPasswordModule(Saver);
    EXPECT_EQ(Saver.PasswordVerifier != nullptr, c.inForce);
    EXPECT_EQ(RunningFlag(), c.inForce);
    EXPECT_EQ(ComponentLoaded(), c.inForce);
    UnloadPasswordModule(Saver);
    EXPECT_EQ(Saver.PasswordVerifier, nullptr);
    EXPECT_FALSE(RunningFlag());
    EXPECT_FALSE(ComponentLoaded());
  }
}

// The decoy beside this program accepts any password: a load by bare name would find it
// before the system folder.
TEST_F(Password, ComponentComesFromTheSystemFolderOnly) {
  ASSERT_TRUE(FileExists(OwnFolder() + "\\PASSWORD.CPL")) << "the decoy must lie beside the program";
  SetFlagDword(1);
  SetStandIn("Answer", 0);
  LoadPasswordModule(Saver);
  ASSERT_NE(Saver.PasswordVerifier, nullptr);
  EXPECT_TRUE(SamePath(ModuleFileOf(reinterpret_cast<const void*>(Saver.PasswordVerifier)), SystemFile("PASSWORD.CPL")))
      << "loaded from " << ModuleFileOf(reinterpret_cast<const void*>(Saver.PasswordVerifier));
  EXPECT_FALSE(VerifyPassword(Saver, window));
  EXPECT_EQ(StandInValue("Calls"), 1u);
  EXPECT_EQ(StandInValue("DecoyCalls"), 0u);
}

// Puts the installed stand-in back when the case is over, however it ends.
struct RestoreStandIn {
  ~RestoreStandIn() {
    CopyFileA((FolderOf(OwnFolder()) + "\\standin\\PASSWORD.CPL").c_str(), SystemFile("PASSWORD.CPL").c_str(),
              FALSE);
  }
};

TEST_F(Password, MissingComponentOrEntryMeansNoPassword) {
  RestoreStandIn restore;
  SetFlagDword(1);
  const std::string installed = SystemFile("PASSWORD.CPL");

  ASSERT_TRUE(DeleteFileA(installed.c_str()));
  {
    SCOPED_TRACE("no PASSWORD.CPL in the system folder (the decoy beside the program remains)");
    LoadPasswordModule(Saver);
    EXPECT_EQ(Saver.PasswordVerifier, nullptr);
    EXPECT_FALSE(ComponentLoaded());
    EXPECT_FALSE(RunningFlag());
  }

  ASSERT_TRUE(CopyFileA((FolderOf(OwnFolder()) + "\\standin-noentry\\PASSWORD.CPL").c_str(), installed.c_str(),
                        FALSE));
  {
    SCOPED_TRACE("PASSWORD.CPL without VerifyScreenSavePwd");
    LoadPasswordModule(Saver);
    EXPECT_EQ(Saver.PasswordVerifier, nullptr);
    EXPECT_FALSE(ComponentLoaded()) << "a component without the entry must be released at once";
    EXPECT_FALSE(RunningFlag());
  }
  EXPECT_TRUE(VerifyPassword(Saver, window));
  ExpectEvents({});
}

TEST_F(Password, ReloadReleasesTheEarlierComponent) {
  SetFlagDword(1);
  LoadPasswordModule(Saver);
  LoadPasswordModule(Saver);
  EXPECT_NE(Saver.PasswordVerifier, nullptr);
  EXPECT_TRUE(RunningFlag());
  UnloadPasswordModule(Saver);
  EXPECT_FALSE(ComponentLoaded()) << "the first load's reference was never released";
  EXPECT_FALSE(RunningFlag());
  UnloadPasswordModule(Saver);
  EXPECT_FALSE(RunningFlag());
}

TEST_F(Password, SetSaverRunningSetsThePlatformFlag) {
  SetSaverRunning(true);
  EXPECT_TRUE(RunningFlag());
  SetSaverRunning(false);
  EXPECT_FALSE(RunningFlag());
}

TEST_F(Password, WithoutPasswordTheFirstCloseGoesThroughUnasked) {
  SetFlagDword(0);
  LoadPasswordModule(Saver);
  EXPECT_TRUE(VerifyPassword(Saver, window));
  EXPECT_TRUE(Saver.CloseAllowed);
  ExpectEvents({});
  EXPECT_EQ(StandInValue("Calls"), 0u);
  EXPECT_FALSE(RunningFlag());
}

// The prompt stays open 300 ms, longer than the guard: the guard must run from its end.
TEST_F(Password, RefusedPromptKeepsTheSaverHidesTheCursorAndHoldsBackTheNextClose) {
  SetFlagDword(1);
  SetStandIn("Answer", 0);
  SetStandIn("Delay", 300);
  LoadPasswordModule(Saver);
  ASSERT_NE(Saver.PasswordVerifier, nullptr);

  EXPECT_FALSE(VerifyPassword(Saver, window));
  const DWORD promptEnd = GetTickCount();
  EXPECT_FALSE(Saver.CloseAllowed);
  EXPECT_FALSE(Saver.InVerify);
  EXPECT_EQ(GetCursor(), nullptr) << "the cursor shape must disappear after a refusal";
  EXPECT_EQ(StandInValue("Calls"), 1u);
  EXPECT_EQ(StandInValue("Owner"), static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)));
  EXPECT_TRUE(RunningFlag());
  ExpectEvents({Prompt});

  SetStandIn("Delay", 0);
  SetCursor(Arrow());
  EXPECT_FALSE(VerifyPassword(Saver, window));
  ASSERT_LT(GetTickCount() - promptEnd, VerifyGuardMs) << "too slow to check the guard";
  EXPECT_EQ(StandInValue("Calls"), 1u) << "a close right after a prompt must not prompt again";
  ExpectEvents({Prompt});
  EXPECT_EQ(GetCursor(), Arrow()) << "a close held back by the guard leaves the cursor alone";

  Sleep(VerifyGuardMs + 50);
  EXPECT_FALSE(VerifyPassword(Saver, window));
  EXPECT_EQ(StandInValue("Calls"), 2u);
  ExpectEvents({Prompt, Prompt});
  EXPECT_FALSE(Saver.CloseAllowed);
}

TEST_F(Password, AcceptedPromptAllowsTheCloseAndUnloadClearsTheRunningFlag) {
  SetFlagDword(1);
  SetStandIn("Answer", 1);
  LoadPasswordModule(Saver);
  ASSERT_NE(Saver.PasswordVerifier, nullptr);
  ASSERT_TRUE(RunningFlag());

  EXPECT_TRUE(VerifyPassword(Saver, window));
  EXPECT_TRUE(Saver.CloseAllowed);
  EXPECT_FALSE(Saver.InVerify);
  EXPECT_EQ(GetCursor(), Arrow()) << "an accepted close does not touch the cursor";
  ExpectEvents({Prompt});
  EXPECT_TRUE(RunningFlag()) << "the running flag lasts until the component is released";

  UnloadPasswordModule(Saver);
  EXPECT_EQ(Saver.PasswordVerifier, nullptr);
  EXPECT_FALSE(ComponentLoaded());
  EXPECT_FALSE(RunningFlag());
  EXPECT_TRUE(Saver.CloseAllowed);
}

struct ReentryCase {
  const char* what;
  DWORD action;  // the stand-in's: 2 posts WM_CLOSE and runs the messages, 3 sends it
  DWORD answer;
};

TEST_F(Password, CloseDuringThePromptIsRefusedWithoutASecondPrompt) {
  SetFlagDword(1);
  LoadPasswordModule(Saver);
  ASSERT_NE(Saver.PasswordVerifier, nullptr);
  const ReentryCase cases[] = {
      {"close posted during a refused prompt", 2, 0},
      {"close sent during an accepted prompt", 3, 1},
  };
  DWORD calls = 0;
  for (const ReentryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Events.clear();
    SetStandIn("Action", c.action);
    SetStandIn("Answer", c.answer);
    Sleep(VerifyGuardMs + 50);
    EXPECT_EQ(VerifyPassword(Saver, window), c.answer != 0);
    EXPECT_EQ(StandInValue("Calls"), ++calls);
    EXPECT_EQ(Saver.CloseAllowed, c.answer != 0);
    EXPECT_FALSE(Saver.InVerify);
    ExpectEvents({Prompt, CloseRefusedDuringPrompt});
  }
}

// Three timers all due: two of their messages are dropped before the prompt, so only
// one reaches the window while the prompt runs the queue. Each timer's next message is
// 200 ms away once its pending one is taken, longer than the prompt lasts.
TEST_F(Password, UpToTwoPendingTimerMessagesAreDroppedBeforeThePrompt) {
  SetFlagDword(1);
  SetStandIn("Action", 1);
  LoadPasswordModule(Saver);
  ASSERT_NE(Saver.PasswordVerifier, nullptr);
  for (UINT_PTR id = 1; id <= 3; ++id) ASSERT_NE(SetTimer(window, id, 200, nullptr), 0u);
  Sleep(300);
  EXPECT_FALSE(VerifyPassword(Saver, window));
  for (UINT_PTR id = 1; id <= 3; ++id) KillTimer(window, id);
  ExpectEvents({Prompt, TimerDuringPrompt});
}

std::string StandInText(const char* name) {
  char text[64] = {};
  DWORD size = sizeof text - 1;
  if (RegGetValueA(HKEY_CURRENT_USER, StandInKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return "(none)";
  return text;
}

// The stand-in MPR.DLL, which this program gets from the system folder, writes what the
// password change asked of it.
TEST_F(Password, ChangeAsksForTheScreenSaverProviderOwnedByTheWindow) {
  ChangeSaverPassword(window);
  EXPECT_EQ(StandInValue("MprCalls"), 1u) << "the system folder's MPR.DLL was not asked";
  EXPECT_EQ(StandInText("MprProvider"), "SCRSAVE");
  EXPECT_EQ(StandInValue("MprOwner"), static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)));
  EXPECT_EQ(StandInValue("MprReserved"), 0u);
  EXPECT_EQ(StandInValue("MprDecoyCalls"), 0u) << "MPR.DLL beside the program was asked";
}

#endif

// Wine's MPR.DLL (NT) and the stand-in (98) answer at once; the module must be released
// again.
TEST_F(PLATFORM_SUITE, ChangePasswordReleasesMpr) {
  ASSERT_EQ(GetModuleHandleA("MPR.DLL"), nullptr) << "something else already loaded MPR.DLL";
  ChangeSaverPassword(window);
  EXPECT_EQ(GetModuleHandleA("MPR.DLL"), nullptr);
}

}  // namespace
