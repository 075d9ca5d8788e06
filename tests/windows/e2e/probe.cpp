// quillo-e2e-probe: looks at and drives the windows of other processes, as the platform
// and a user would, for the end-to-end scripts. One sub-command per run:
//
//   run [--cwd DIR] [--timeout MS] APP CMDLINE  start APP ("-": none) with exactly CMDLINE,
//                                               wait; prints "exit N" and exits with N
//                                               ("timeout" and 200 when it was ended here)
//   find [--timeout MS] CLASS TITLE             visible top-level windows of that class
//                                               and title ("*" matches any); one line each;
//                                               exit 1 when none appeared in time
//   children HWND                               the child windows, one line each
//   gone [--timeout MS] HWND                    exit 0 once the window no longer exists;
//                                               else "still there after N ms" and its line
//   foreground                                  the foreground window
//   screen                                      the screen size: "W H"
//   monitors                                    each monitor, "monitor=L,T,R,B", then the
//                                               virtual screen, "virtual=L,T,R,B"
//   command HWND ID                             post WM_COMMAND for control ID (a click)
//   close HWND                                  post WM_CLOSE
//   setpos HWND ID POS                          TBM_SETPOS on trackbar ID; prints "pos=N"
//   getpos HWND ID                              prints "pos=N"
//   load PATH                                   LoadLibraryA(PATH); exit 0 when it loaded
//   channel HWND ID                             the track of trackbar ID (TBM_GETCHANNELRECT)
//                                               in screen pixels: "channel=L,T,R,B"
//   desktop                                     the desktop window
//   ids                                         the saver's control ids and window styles
//                                               (resources/resource_ids.h), one NAME=VALUE
//                                               a line, for the scripts
//   lastinput                                   the tick of the last input the platform
//                                               queued for any window (GetLastInputInfo):
//                                               once it changes, input sent before has
//                                               reached the program it was for
//
// Window lines are "key=value" pairs, handles in decimal as a command line takes them:
//   hwnd=N class=C title="T" id=N owner=N parent=N style=0xS exstyle=0xE
//   rect=L,T,R,B visible=0|1   (title is the window text: a control's label, a box's message)
// Exit 2 for a usage error.
#include <windows.h>
#include <commctrl.h>

#include "resources/resource_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int UsageError = 2;
constexpr int PollMs = 20;

// Window handles travel as 32-bit decimal numbers, as the saver's command line takes them.
unsigned long HandleNumber(HWND window) { return static_cast<unsigned long>(uintptr_t(window) & 0xFFFFFFFFu); }
HWND HandleFromText(const char* text) { return HWND(intptr_t(int32_t(uint32_t(strtoul(text, nullptr, 10))))); }

// Text through WM_GETTEXT, which reaches a control of another process; GetWindowText
// does not.
void Describe(HWND window) {
  char className[256] = "";
  char text[512] = "";
  GetClassNameA(window, className, sizeof className);
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, LPARAM(text), SMTO_ABORTIFHUNG, 1000, nullptr);
  HWND parent = GetAncestor(window, GA_PARENT);
  if (parent == GetDesktopWindow()) parent = nullptr;
  RECT rect = {};
  GetWindowRect(window, &rect);
  printf("hwnd=%lu class=%s title=\"%s\" id=%ld owner=%lu parent=%lu style=0x%08lx exstyle=0x%08lx "
         "rect=%ld,%ld,%ld,%ld visible=%d\n",
         HandleNumber(window), className, text, long(GetWindowLongPtrA(window, GWLP_ID)),
         HandleNumber(GetWindow(window, GW_OWNER)), HandleNumber(parent),
         static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
         static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), rect.left, rect.top, rect.right,
         rect.bottom, IsWindowVisible(window) ? 1 : 0);
}

struct Search {
  const char* ClassName;     // "*" for any
  const char* Title;         // "*" for any
  std::vector<HWND> Found;   // matches, in the platform's z-order
};

bool Matches(const char* wanted, const char* actual) { return strcmp(wanted, "*") == 0 || strcmp(wanted, actual) == 0; }

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
  Search& search = *reinterpret_cast<Search*>(context);
  char className[256] = "";
  char title[512] = "";
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  if (IsWindowVisible(window) && Matches(search.ClassName, className) && Matches(search.Title, title))
    search.Found.push_back(window);
  return TRUE;
}

BOOL CALLBACK DescribeChild(HWND window, LPARAM) {
  Describe(window);
  return TRUE;
}

// Takes "--cwd DIR" and "--timeout MS" off the front of the arguments.
struct Options {
  const char* Cwd = nullptr;
  DWORD TimeoutMs = 10000;
  int Next = 2;  // first argument after the options
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  while (options.Next + 1 < argc) {
    if (strcmp(argv[options.Next], "--cwd") == 0) {
      options.Cwd = argv[options.Next + 1];
    } else if (strcmp(argv[options.Next], "--timeout") == 0) {
      options.TimeoutMs = DWORD(strtoul(argv[options.Next + 1], nullptr, 10));
    } else {
      break;
    }
    options.Next += 2;
  }
  return options;
}

int Run(const Options& options, const char* app, const char* commandLine) {
  std::vector<char> line(commandLine, commandLine + strlen(commandLine) + 1);  // CreateProcessA may write to it
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(strcmp(app, "-") == 0 ? nullptr : app, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      options.Cwd, &startup, &process)) {
    printf("createprocess failed %lu\n", GetLastError());
    return UsageError;
  }
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, options.TimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 200);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    printf("timeout\n");
    return 200;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  printf("exit %ld\n", long(int32_t(code)));
  return int(code);
}

int Find(const Options& options, const char* className, const char* title) {
  const DWORD start = GetTickCount();
  for (;;) {
    Search search{className, title, {}};
    EnumWindows(CollectTopLevel, LPARAM(&search));
    if (!search.Found.empty()) {
      for (HWND window : search.Found) Describe(window);
      return 0;
    }
    if (GetTickCount() - start >= options.TimeoutMs) return 1;
    Sleep(PollMs);
  }
}

int Gone(const Options& options, HWND window) {
  const DWORD start = GetTickCount();
  while (IsWindow(window)) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= options.TimeoutMs) {
      printf("still there after %lu ms: ", static_cast<unsigned long>(waited));
      Describe(window);
      return 1;
    }
    Sleep(PollMs);
  }
  return 0;
}

int TrackbarPosition(HWND dialog, int id, bool set, long position) {
  HWND trackbar = GetDlgItem(dialog, id);
  if (trackbar == nullptr) {
    printf("no control %d\n", id);
    return 1;
  }
  DWORD_PTR answer = 0;
  if (set) SendMessageTimeoutA(trackbar, TBM_SETPOS, TRUE, position, SMTO_ABORTIFHUNG, 2000, &answer);
  if (!SendMessageTimeoutA(trackbar, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer)) return 1;
  printf("pos=%ld\n", long(answer));
  return 0;
}

// TBM_GETCHANNELRECT answers through a pointer, which the platform does not carry to
// another process: the rectangle is written in the dialog's own process and read from there.
int ChannelRect(HWND dialog, int id) {
  HWND trackbar = GetDlgItem(dialog, id);
  DWORD processId = 0;
  if (trackbar == nullptr || !GetWindowThreadProcessId(trackbar, &processId)) {
    printf("no control %d\n", id);
    return 1;
  }
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return 1;
  RECT rect = {};
  bool read = false;
  void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote != nullptr) {
    DWORD_PTR answer = 0;
    SIZE_T got = 0;
    read = SendMessageTimeoutA(trackbar, TBM_GETCHANNELRECT, 0, LPARAM(remote), SMTO_ABORTIFHUNG, 2000, &answer) &&
           ReadProcessMemory(process, remote, &rect, sizeof rect, &got) && got == sizeof rect;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  if (!read) return 1;
  MapWindowPoints(trackbar, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  printf("channel=%ld,%ld,%ld,%ld\n", rect.left, rect.top, rect.right, rect.bottom);
  return 0;
}

int PrintIds() {
  const struct {
    const char* Name;
    unsigned long Value;
  } ids[] = {
      {"ID_OK", QUILLO_OK_BUTTON},
      {"ID_CANCEL", QUILLO_CANCEL_BUTTON},
      {"ID_MAIN_COLOUR", QUILLO_MAIN_COLOUR_SLIDER},
      {"ID_COVERAGE", QUILLO_COVERAGE_SLIDER},
      {"ID_CHANGE_RATE", QUILLO_CHANGE_RATE_SLIDER},
      {"ID_SPAWN_POINTS", QUILLO_SPAWN_POINTS_SLIDER},
      {"STYLE_STRIP", QUILLO_STRIP_STYLE},
      {"STYLE_SAVER", QUILLO_SAVER_STYLE},
      {"EXSTYLE_SAVER", QUILLO_SAVER_EXSTYLE},
      {"STYLE_PREVIEW", QUILLO_PREVIEW_STYLE},
  };
  // Styles as the window lines print them, ids in decimal as the commands take them.
  for (const auto& id : ids)
    printf(strncmp(id.Name, "ID_", 3) == 0 ? "%s=%lu\n" : "%s=0x%08lx\n", id.Name, id.Value);
  return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, RECT* rect, LPARAM) {
  printf("monitor=%ld,%ld,%ld,%ld\n", rect->left, rect->top, rect->right, rect->bottom);
  return TRUE;
}

int Monitors() {
  if (!EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0)) return 1;
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  printf("virtual=%d,%d,%d,%d\n", left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
         top + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return 0;
}

int Usage() {
  fprintf(stderr,
          "usage: quillo-e2e-probe run|find|children|gone|foreground|screen|monitors|command|close|setpos|getpos|"
          "channel|desktop|ids|lastinput|load ...\n");
  return UsageError;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  // Rectangles in device pixels, as on a screenshot, also when the display is scaled.
  SetProcessDPIAware();
  if (argc < 2) return Usage();
  const std::string verb = argv[1];
  const Options options = ReadOptions(argc, argv);
  const int left = argc - options.Next;
  char** rest = argv + options.Next;
  if (verb == "run" && left == 2) return Run(options, rest[0], rest[1]);
  if (verb == "find" && left == 2) return Find(options, rest[0], rest[1]);
  if (verb == "children" && left == 1) return EnumChildWindows(HandleFromText(rest[0]), DescribeChild, 0), 0;
  if (verb == "gone" && left == 1) return Gone(options, HandleFromText(rest[0]));
  if (verb == "foreground" && left == 0) return Describe(GetForegroundWindow()), 0;
  if (verb == "screen" && left == 0) return printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), 0;
  if (verb == "monitors" && left == 0) return Monitors();
  if (verb == "close" && left == 1) return PostMessageA(HandleFromText(rest[0]), WM_CLOSE, 0, 0) ? 0 : 1;
  if (verb == "command" && left == 2) {
    HWND dialog = HandleFromText(rest[0]);
    const int id = atoi(rest[1]);
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id))) ? 0 : 1;
  }
  if (verb == "setpos" && left == 3) return TrackbarPosition(HandleFromText(rest[0]), atoi(rest[1]), true, atol(rest[2]));
  if (verb == "channel" && left == 2) return ChannelRect(HandleFromText(rest[0]), atoi(rest[1]));
  if (verb == "desktop" && left == 0) return Describe(GetDesktopWindow()), 0;
  if (verb == "getpos" && left == 2) return TrackbarPosition(HandleFromText(rest[0]), atoi(rest[1]), false, 0);
  if (verb == "ids" && left == 0) return PrintIds();
  if (verb == "lastinput" && left == 0) {
    LASTINPUTINFO input = {sizeof input, 0};
    if (!GetLastInputInfo(&input)) return 1;
    return printf("%lu\n", static_cast<unsigned long>(input.dwTime)), 0;
  }
  if (verb == "load" && left == 1) return LoadLibraryA(rest[0]) != nullptr ? 0 : 1;
  return Usage();
}
