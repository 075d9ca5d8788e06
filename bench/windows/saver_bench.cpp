// The full-screen saver under Wine and Mesa's software GL, on the monitors of the
// session it runs in (tools/wine-session; QUILLO_MONITORS for two): frames a second per
// monitor, steps a second and CPU cores, for this build and, given the directory of an
// older build's programs (bench/baseline.sh windows), for that one beside it.
//   saver_bench.exe [OLD_BIN_DIR]
// This build's saver runs in this process on the frame loop: frames are its buffer
// swaps (one swap shows every monitor's view), steps the frame counter's two steps
// each. The older build's saver_bench.exe is asked for its own figure ("full-screen
// saver N fps": one step per frame there). The CPU of each build is its own
// Quillomarent.scr /s, run as a child for the same span.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
  double Cores = -1;   // CPU seconds a second of wall time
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

double Seconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return double(value.QuadPart) / 1e7;
}

double CpuSeconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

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

// A program in `dir` with `arguments`; its handle, null when it cannot start.
HANDLE Start(const std::string& commandLine, HANDLE output) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION info = {};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, output != nullptr, 0, nullptr, nullptr, &startup, &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

// The CPU cores `scr` /s takes once its window is up, over the measuring span.
double SaverCores(const std::string& scr) {
  HANDLE saver = Start("\"" + scr + "\" /s", nullptr);
  if (saver == nullptr) return -1;
  double cores = -1;
  HWND window = WaitForSaverWindow(20000);
  if (window != nullptr) {
    Sleep(WarmUpMs);
    const double cpu0 = CpuSeconds(saver), wall0 = WallSeconds();
    Sleep(MeasureMs);
    cores = (CpuSeconds(saver) - cpu0) / (WallSeconds() - wall0);
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(saver, 10000) != WAIT_OBJECT_0) TerminateProcess(saver, 1);
  CloseHandle(saver);
  return cores;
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
  figures.Steps = (FrameCounter - counter0) / 2 / wall;
  PostMessageA(window, WM_CLOSE, 0, 0);
  WaitForSingleObject(saver, 10000);
  CloseHandle(saver);
  return figures;
}

// The older build's figure, read from its own bench's output; one step per frame there.
Figures OlderBuild(const std::string& dir) {
  Figures figures;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return figures;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  HANDLE bench = Start("\"" + dir + "\\saver_bench.exe\"", write);
  CloseHandle(write);
  std::string output;
  char buffer[512];
  DWORD got = 0;
  while (bench != nullptr && ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(read);
  if (bench != nullptr) {
    WaitForSingleObject(bench, 30000);
    CloseHandle(bench);
  }
  const size_t at = output.find("full-screen saver");
  if (at != std::string::npos) {
    figures.Frames = std::atof(output.c_str() + at + sizeof "full-screen saver");
    figures.Steps = figures.Frames;
  }
  return figures;
}

std::string ProgramDir() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string dir(path, length);
  return dir.substr(0, dir.find_last_of('\\'));
}

int CountMonitors() { return GetSystemMetrics(SM_CMONITORS); }

void Row(const char* name, double before, double after, const char* unit) {
  char b[32] = "-", a[32] = "-";
  if (before >= 0) std::snprintf(b, sizeof b, "%.2f", before);
  if (after >= 0) std::snprintf(a, sizeof a, "%.2f", after);
  std::printf("  %-28s %12s %12s  %s\n", name, b, a, unit);
}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  InstanceHandle = GetModuleHandleA(nullptr);
  HDC screen = GetDC(nullptr);
  const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
  const int refresh = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(nullptr, screen);

  // A store holding the four values, as after the dialog's first OK: the costlier load.
  UseDefaultSettings();
  SaveSettings();

  const std::string older = argc > 1 ? argv[1] : "";
  Figures before, after = ThisBuild();
  after.Cores = SaverCores(ProgramDir() + "\\Quillomarent.scr");
  if (!older.empty()) {
    before = OlderBuild(older);
    before.Cores = SaverCores(older + "\\Quillomarent.scr");
  }
  std::printf("saver on %d monitor(s), screen %dx%d at %d Hz\n", CountMonitors(), width, height, refresh);
  std::printf("  %-28s %12s %12s\n", "", "before", "after");
  Row("frames a second per monitor", before.Frames, after.Frames, "");
  Row("steps a second", before.Steps, after.Steps, "");
  Row("CPU cores", before.Cores, after.Cores, "");
  return 0;
}
