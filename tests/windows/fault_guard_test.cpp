// A fault that escapes a mode must not leave the platform believing a saver runs: the
// guard clears the screen-saver-running flag before the process ends, after the
// platform's own handling (Wine's crash report, winedbg) or in its place, and ends it
// with the fault's code. So too for a fault inside the program's own window procedure,
// which the platform's callback filter would swallow, leaving a black window that exits
// 0 on the next key, or a paint request that faults again on every frame; while a fault
// that the platform raises and handles inside itself there is left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/registry_fixture.h"

namespace {

// The flag as the platform holds it, read by a fresh process.
bool SaverRunningFlag() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION probe{};
  char command[] = "running_flag_probe.exe";
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &probe)) {
    ADD_FAILURE() << "cannot start the probe";
    return false;
  }
  WaitForSingleObject(probe.hProcess, 10000);
  DWORD code = 2;
  GetExitCodeProcess(probe.hProcess, &code);
  CloseHandle(probe.hProcess);
  CloseHandle(probe.hThread);
  EXPECT_LE(code, 1u) << "probe failed";
  return code == 1;
}

struct Outcome {
  std::string output;  // the first read: "running", perhaps the report's start
  std::string rest;    // what followed: the report, and nothing of the program's own
  DWORD exitCode;
  bool flagDuringRun;
};

// Starts the saver with a fault planted at `place` (quillo-fault-saver) and lets it
// fault once its flag is set.
Outcome RunFaultingSaver(const char* place) {
  Outcome outcome{"", "", 0, false};
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "QuillomarentFaultGo");
  ChildProcess saver(std::string("quillo-fault-saver.exe ") + place + " /s");
  EXPECT_TRUE(saver.Started());
  outcome.output = saver.ReadSome();  // "running", once the flag is set
  outcome.flagDuringRun = SaverRunningFlag();
  SetEvent(go);
  outcome.rest = saver.ReadToEnd();  // the report (winedbg) writes to the same output: unread, it blocks
  outcome.exitCode = saver.Wait(60000);
  if (outcome.exitCode == DWORD(STILL_ACTIVE)) {
    ADD_FAILURE() << place << ": the faulting saver never ended";
    saver.Terminate();
  }
  CloseHandle(go);
  return outcome;
}

// The quillo-fault-saver line that tells the fault was swallowed and the program went
// on; "" when there is none.
std::string SwallowedLine(const std::string& output) {
  const size_t at = output.find("swallowed");
  return at == std::string::npos ? "" : output.substr(at, output.find_first_of("\r\n", at) - at);
}

// Where the fault is planted: the scene's run, outside any window procedure (it reaches
// the unhandled-exception filter), and the scene window's create and paint handlers,
// called back by the platform.
const char* const Places[] = {"loop", "create", "paint"};

const char AeDebugKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";

const char DesktopKey[] = "Control Panel\\Desktop";

// The saver runs on the 95/98 family with a password in force (the stand-in
// PASSWORD.CPL in the system folder), so that it sets the platform's flag itself.
class FaultGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine's report is winedbg; without its dialog it prints and returns.
    test_registry::SetDword("Software\\Wine\\WineDbg", "ShowCrashDialog", 0);
    test_registry::SetDword(DesktopKey, "ScreenSaveUsePassword", 1);
    ASSERT_FALSE(SaverRunningFlag());
  }
  void TearDown() override {
    HKEY desktop;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, KEY_SET_VALUE, &desktop) == ERROR_SUCCESS) {
      RegDeleteValueA(desktop, "ScreenSaveUsePassword");
      RegCloseKey(desktop);
    }
    ClearFlag();
  }
  // A case that failed may leave the flag set: the next one starts without it.
  static void ClearFlag() {
    BOOL previous = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
  }
};

TEST_F(FaultGuard, ClearsTheRunningFlagAfterThePlatformsReport) {
  for (const char* place : Places) {
    SCOPED_TRACE(place);
    const Outcome outcome = RunFaultingSaver(place);
    EXPECT_EQ(outcome.output.substr(0, 9), "running\r\n")
        << "the mode set the flag before the fault: " << outcome.output.substr(0, 80);
    EXPECT_EQ(SwallowedLine(outcome.output + outcome.rest), "") << "the fault was lost";
    EXPECT_TRUE(outcome.flagDuringRun) << "the flag is the platform's, seen from other processes";
    EXPECT_NE(outcome.exitCode, 0u) << "a crash never exits as a success";
    EXPECT_FALSE(SaverRunningFlag());
    ClearFlag();
  }
}

// Without a report to run, the platform answers "execute the handler": the guard's own
// path, which ends the process with the fault's code.
TEST_F(FaultGuard, ClearsTheRunningFlagAndExitsWithTheFaultsCode) {
  char debugger[512] = {};
  DWORD size = sizeof debugger;
  ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, AeDebugKey, "Debugger", RRF_RT_REG_SZ, nullptr, debugger, &size),
            ERROR_SUCCESS);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, AeDebugKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  RegDeleteValueA(key, "Debugger");
  for (const char* place : Places) {
    SCOPED_TRACE(place);
    const Outcome outcome = RunFaultingSaver(place);
    EXPECT_EQ(outcome.output, "running\r\n") << "a platform's own fault left alone";
    EXPECT_EQ(SwallowedLine(outcome.rest), "") << "the fault was lost";
    EXPECT_TRUE(outcome.flagDuringRun);
    EXPECT_EQ(outcome.exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_FALSE(SaverRunningFlag());
    ClearFlag();
  }
  RegSetValueExA(key, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(debugger), DWORD(strlen(debugger) + 1));
  RegCloseKey(key);
}

}  // namespace
