// A child process for cross-process tests: started with its output on a pipe the test
// reads, its exit code collected at the end. Only test code uses it.
#pragma once
#include <windows.h>

#include <string>

class ChildProcess {
 public:
  // Runs `command` (a command line; the program is looked up beside the test first).
  explicit ChildProcess(std::string command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&output_, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info_);
    if (!started_) startError_ = GetLastError();
    CloseHandle(writeEnd);
  }
  ~ChildProcess() {
    if (started_) {
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
    if (output_ != nullptr) CloseHandle(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started_ != FALSE; }
  // GetLastError() of a CreateProcessA that failed, else 0.
  DWORD StartError() const { return startError_; }
  // What one read of the pipe brings: the first line or lines the child wrote; empty only
  // once every writer is gone. A read can succeed with no bytes (a writer wrote zero
  // bytes, which a C runtime may do), and that is no end.
  std::string ReadSome() {
    char text[4096];
    DWORD got = 0;
    while (ReadFile(output_, text, sizeof text, &got, nullptr))
      if (got > 0) return std::string(text, got);
    return std::string();
  }
  // Everything until every writer (the child and whatever inherited its output) is gone.
  std::string ReadToEnd() {
    std::string all, part;
    while (!(part = ReadSome()).empty()) all += part;
    return all;
  }
  // The exit code, or STILL_ACTIVE when the child did not end within `milliseconds`.
  DWORD Wait(DWORD milliseconds) {
    DWORD code = STILL_ACTIVE;
    if (started_ && WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0)
      GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }
  // Ends a child that did not end by itself.
  void Terminate() {
    if (started_) TerminateProcess(info_.hProcess, 1);
  }

 private:
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION info_{};
  BOOL started_ = FALSE;
  DWORD startError_ = 0;
};
