// A fault that escapes a mode must not leave the platform believing a saver runs: the
// guard clears the screen-saver-running flag before the process ends, after the
// platform's own handling (Wine's crash report, winedbg) or in its place.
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
  std::string output;
  DWORD exitCode;
  bool flagDuringRun;
};

// Starts the faulting saver on the 98 platform and lets it fault once its flag is set.
Outcome RunFaultingSaver(const char* arguments) {
  Outcome outcome{"", 0, false};
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "QuillomarentFaultGo");
  ChildProcess saver(std::string("quillo-fault-saver.exe ") + arguments);
  EXPECT_TRUE(saver.Started());
  outcome.output = saver.ReadSome();  // "running", once the flag is set
  outcome.flagDuringRun = SaverRunningFlag();
  SetEvent(go);
  saver.ReadToEnd();  // the report (winedbg) writes to the same output: unread, it blocks
  outcome.exitCode = saver.Wait(60000);
  EXPECT_NE(outcome.exitCode, DWORD(STILL_ACTIVE)) << "the faulting saver never ended";
  CloseHandle(go);
  return outcome;
}

const char AeDebugKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";

class FaultGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine's report is winedbg; without its dialog it prints and returns.
    test_registry::SetDword("Software\\Wine\\WineDbg", "ShowCrashDialog", 0);
    ASSERT_FALSE(SaverRunningFlag());
  }
};

TEST_F(FaultGuard, ClearsTheRunningFlagAfterThePlatformsReport) {
  const Outcome outcome = RunFaultingSaver("/s");
  EXPECT_EQ(outcome.output.substr(0, 9), "running\r\n") << "the mode set the flag before the fault";
  EXPECT_TRUE(outcome.flagDuringRun) << "the flag is the platform's, seen from other processes";
  EXPECT_NE(outcome.exitCode, 0u) << "a crash never exits as a success";
  EXPECT_FALSE(SaverRunningFlag());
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
  const Outcome outcome = RunFaultingSaver("/s");
  RegSetValueExA(key, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(debugger), DWORD(strlen(debugger) + 1));
  RegCloseKey(key);
  EXPECT_EQ(outcome.output, "running\r\n");
  EXPECT_TRUE(outcome.flagDuringRun);
  EXPECT_EQ(outcome.exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_FALSE(SaverRunningFlag());
}

}  // namespace
