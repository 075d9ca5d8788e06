// A test build of the saver with a fault planted, to show that the fault guard ends the
// process with the fault's code after the platform's report and clears the platform's
// screen-saver-running flag, wherever the fault is raised:
//   quillo-fault-saver PLACE TAIL
// PLACE is "loop" (the scene's run, outside any window procedure), "create" (the scene
// window's WM_CREATE handler, standing in for a GL driver crashing during set-up) or
// "paint" (its WM_PAINT handler). The real HostMain, RunSaver and scene window run
// around the plant; with a password in force on the 95/98 family the saver has set the
// flag before its window exists. At the planted place the platform first raises and
// handles a fault of its own (IsBadReadPtr on a page that may not be read), which must
// be left alone; then the program prints "running", waits for the event
// "QuillomarentFaultGo" (at most 10 s) and writes through a null pointer. Should the
// fault be swallowed, the next call into the scene layer prints "swallowed at message
// N" (or "swallowed, the run goes on") and ends the process with 0, as the saver would
// have gone on.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/win32/scene_window.h"
#include "host/win32/startup.h"
#include "scene/scene_session.h"

namespace {
struct PlantedFault {
  UINT Message = 0;      // the scene-layer message whose handler faults; 0: none
  bool InRun = false;    // the scene's run faults instead
  bool Raised = false;   // the fault was raised: the program must not go on
};
PlantedFault Plant;

void Say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// A fault the platform raises and handles inside itself, as a driver may.
bool PlatformHandlesItsOwnFault() {
  void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  const bool handled = page != nullptr && IsBadReadPtr(page, 1);
  if (page != nullptr) VirtualFree(page, 0, MEM_RELEASE);
  return handled;
}

void Fault() {
  Say(PlatformHandlesItsOwnFault() ? "running\n" : "the platform's own fault did not happen\n");
  HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "QuillomarentFaultGo");
  if (go != nullptr) WaitForSingleObject(go, 10000);
  Plant.Raised = true;
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

bool PlantedMessage(SaverWindow& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (Plant.Raised) {
    std::printf("swallowed at message %#x\n", message);
    std::fflush(stdout);
    ExitProcess(0);
  }
  if (message == Plant.Message) Fault();
  return SceneWindowMessage(saver, window, message, wParam, lParam, result);
}

int PlantedRun(SaverWindow& saver) {
  if (Plant.Raised) {
    Say("swallowed, the run goes on\n");
    ExitProcess(0);
  }
  if (Plant.InRun) Fault();
  return RunSceneWindow(saver);
}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "loop") == 0) Plant.InRun = true;
  else if (std::strcmp(argv[1], "create") == 0) Plant.Message = WM_CREATE;
  else if (std::strcmp(argv[1], "paint") == 0) Plant.Message = WM_PAINT;
  else return 2;
  return HostMain(GetModuleHandleA(nullptr), argc > 2 ? argv[2] : "", SceneLayer{PlantedMessage, PlantedRun});
}
