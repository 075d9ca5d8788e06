// The full-screen saver of this build in this process, under Wine and Mesa's software
// GL, on the monitors of the session it runs in (tools/wine-session; QUILLO_MONITORS for
// two): its steps a second (the frame counter's two steps each) and frames a second
// per monitor (its buffer swaps: one swap shows every monitor's view). One line,
//   steps=S frames=F monitors=M
// for bench/windows/saver_bench.sh, which sets it beside the program's own figures
// before and after.
#include <windows.h>

#include <cstdio>

#include "host/win32/platform.h"
#include "host/win32/registry_store.h"
#include "host/win32/saver_window.h"
#include "host/win32/scene_window.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {
constexpr DWORD WarmUpMs = 1000, MeasureMs = 4000;

struct Figures {
  double Frames = -1;  // a second, per monitor; -1: not measured
  double Steps = -1;   // a second
};

volatile LONG Swaps = 0;

BOOL WINAPI CountSwapBuffers(HDC dc) {
  InterlockedIncrement(&Swaps);
  static const auto real = reinterpret_cast<decltype(&SwapBuffers)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("gdi32.dll"), "SwapBuffers")));
  return real(dc);
}
}  // namespace

// The scene window's swaps come through this import entry.
extern "C" {
decltype(&SwapBuffers) __imp_SwapBuffers = CountSwapBuffers;
}

namespace {



double WallSeconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return double(count.QuadPart) / double(frequency.QuadPart);
}

HWND WaitForSaverWindow(DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 20) {
    HWND window = FindWindowA("WindowsScreenSaverClass", "Screen Saver");
    if (window != nullptr && IsWindowVisible(window)) return window;
    Sleep(20);
  }
  return nullptr;
}

DWORD WINAPI SaverThread(void*) { return DWORD(RunSaver(nullptr, SceneWindowLayer)); }

// This build's frames and steps, its saver in this process.
Figures ThisBuild() {
  Figures figures;
  HANDLE saver = CreateThread(nullptr, 0, SaverThread, nullptr, 0, nullptr);
  HWND window = WaitForSaverWindow(20000);
  if (window == nullptr) return figures;
  Sleep(WarmUpMs);
  const LONG swaps0 = Swaps;
  const int32_t counter0 = FrameCounter;
  const double wall0 = WallSeconds();
  Sleep(MeasureMs);
  const double wall = WallSeconds() - wall0;
  figures.Frames = (Swaps - swaps0) / wall;
  figures.Steps = (FrameCounter - counter0) / 2.0 / wall;
  PostMessageA(window, WM_CLOSE, 0, 0);
  WaitForSingleObject(saver, 10000);
  CloseHandle(saver);
  return figures;
}

int CountMonitors() { return GetSystemMetrics(SM_CMONITORS); }

}  // namespace

int main() {
  StartSceneProcess();
  InstanceHandle = GetModuleHandleA(nullptr);

  // A store holding the four values, as after the dialog's first OK: the costlier load.
  UseDefaultSettings();
  SaveSettings();

  const Figures figures = ThisBuild();
  std::printf("steps=%.2f frames=%.2f monitors=%d\n", figures.Steps, figures.Frames, CountMonitors());
  return 0;
}
