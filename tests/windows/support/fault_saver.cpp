// A test build of the saver in which the full-screen mode faults, to show that the
// fault guard of HostMain clears the platform's screen-saver-running flag before the
// process ends. Its RunSaver stands in for the real one: it sets the flag as a password
// in force does, prints "running", waits for the event "QuillomarentFaultGo" (at most
// 10 s) and writes through a null pointer. (A fault inside a window procedure would not
// do: the platform swallows faults in its window callbacks.)
//   quillo-fault-saver TAIL
#include <windows.h>

#include <cstdio>

#include "host/win32/password.h"
#include "host/win32/saver_window.h"
#include "host/win32/startup.h"
#include "scene/scene_session.h"

int RunSaver(HWND, SceneLayer) {
  SetSaverRunning(true);
  std::printf("running\n");
  std::fflush(stdout);
  HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "QuillomarentFaultGo");
  if (go != nullptr) WaitForSingleObject(go, 10000);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

int main(int argc, char** argv) {
  StartSceneProcess();
  return HostMain(GetModuleHandleA(nullptr), argc > 1 ? argv[1] : "", SceneLayer{});
}
