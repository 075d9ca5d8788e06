#include "host/win32/saver_window.h"

#include "host/cursor_rule.h"
#include "host/win32/fault_guard.h"
#include "host/win32/password.h"
#include "host/win32/platform.h"
#include "host/win32/system_library.h"
#include "resources/resource_ids.h"

namespace {
// The one run of this process; the class procedure has no other way to it.
SaverWindow Saver = NewSaverWindow();

const char ClassName[] = "WindowsScreenSaverClass";
const char FullScreenTitle[] = "Screen Saver";

struct WindowShape {
  DWORD ExStyle;
  DWORD Style;
  const char* Title;
  RECT Bounds;  // left, top, width, height
};

void PostClose(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// Keystrokes must reach the saver as plain key messages, not an input method's.
void DetachInputMethod(SaverWindow& saver, HWND window) {
  saver.ImmModule = GetModuleHandleA("IMM32.DLL");  // never loaded here
  if (saver.ImmModule == nullptr) return;
  saver.ImmAssociateProc = reinterpret_cast<ImmAssociateContextProc>(
      reinterpret_cast<void*>(GetProcAddress(saver.ImmModule, "ImmAssociateContext")));
  if (saver.ImmAssociateProc != nullptr) saver.SavedImeContext = saver.ImmAssociateProc(window, nullptr);
}

void RestoreInputMethod(const SaverWindow& saver, HWND window) {
  if (saver.ImmModule != nullptr && saver.ImmAssociateProc != nullptr && saver.SavedImeContext != nullptr)
    saver.ImmAssociateProc(window, saver.SavedImeContext);
}

// The preview parent belongs to another process: screen coordinates travel safely,
// but a HELPINFO address would point into this process, so help is not passed on.
void PassToPreviewParent(HWND window, UINT message, LPARAM lParam) {
  HWND parent = GetParent(window);
  if (parent != nullptr && IsWindow(parent)) PostMessageA(parent, message, WPARAM(parent), lParam);
}

void MouseMoveRule(SaverWindow& saver, HWND window) {
  POINT now;
  if (!GetCursorPos(&now)) return;
  if (!CursorMovedFar(now.x, now.y, saver.LastCursorPos.x, saver.LastCursorPos.y)) return;
  PostClose(window);
  saver.LastCursorPos = now;
}

// Input, activation and power events that end a full-screen saver.
void ApplyDismissalRule(SaverWindow& saver, HWND window, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wParam != 0) SetCursor(nullptr);
      break;
    case WM_ACTIVATEAPP:
      if (wParam == 0) PostClose(window);
      break;
    case WM_POWER:
      if (wParam == PWR_CRITICALRESUME) PostClose(window);
      break;
    case WM_POWERBROADCAST:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      PostClose(window);
      break;
    case WM_MOUSEMOVE:
      MouseMoveRule(saver, window);
      break;
  }
}

typedef HANDLE(WINAPI* OpenProcessProc)(DWORD, BOOL, DWORD);
typedef BOOL(WINAPI* QueryFullProcessImageNameProc)(HANDLE, DWORD, LPSTR, PDWORD);
typedef DWORD(WINAPI* GetLongPathNameProc)(LPCSTR, LPSTR, DWORD);

// How to tell which program file a window's process runs. QueryFullProcessImageNameA
// and the query-limited right exist from Vista on, so the functions are looked up at run
// time.
struct ProgramCheck {
  HMODULE Kernel = nullptr;                            // kernel32 from the system folder, released at the end
  OpenProcessProc Open = nullptr;                      // OpenProcess
  QueryFullProcessImageNameProc QueryImage = nullptr;  // QueryFullProcessImageNameA; null before Vista
  char Own[MAX_PATH] = {};                             // this program's file, long form; empty if not known
};

bool BeginProgramCheck(ProgramCheck& check) {
  check.Kernel = LoadSystemComponent("KERNEL32.DLL");
  if (check.Kernel == nullptr) return false;
  check.Open = reinterpret_cast<OpenProcessProc>(reinterpret_cast<void*>(GetProcAddress(check.Kernel, "OpenProcess")));
  check.QueryImage = reinterpret_cast<QueryFullProcessImageNameProc>(
      reinterpret_cast<void*>(GetProcAddress(check.Kernel, "QueryFullProcessImageNameA")));
  const DWORD length = GetModuleFileNameA(nullptr, check.Own, sizeof check.Own);
  if (length == 0 || length >= sizeof check.Own) check.Own[0] = '\0';  // failed or cut short
  // A saver started by its short (8.3) name knows itself by that name, while the query
  // answers the long one: compare long forms. Without the function, or when it fails,
  // the name stays as it is.
  GetLongPathNameProc longPath = reinterpret_cast<GetLongPathNameProc>(
      reinterpret_cast<void*>(GetProcAddress(check.Kernel, "GetLongPathNameA")));
  char full[MAX_PATH];
  if (check.Own[0] != '\0' && longPath != nullptr) {
    const DWORD fullLength = longPath(check.Own, full, sizeof full);
    if (fullLength > 0 && fullLength < sizeof full) lstrcpynA(check.Own, full, sizeof check.Own);
  }
  return check.Open != nullptr && check.QueryImage != nullptr;
}

void EndProgramCheck(ProgramCheck& check) {
  if (check.Kernel != nullptr) FreeLibrary(check.Kernel);
  check = ProgramCheck{};
}

// Whether `window`'s process runs this same program file (paths compared without regard
// to case, as the file system does). A process that cannot be opened or asked, or a file
// name of this program that cannot be had, is not this program.
bool RunsThisProgram(const ProgramCheck& check, HWND window) {
  if (check.Own[0] == '\0') return false;
  DWORD processId = 0;
  if (GetWindowThreadProcessId(window, &processId) == 0 || processId == 0) return false;
  HANDLE process = check.Open(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return false;
  char image[MAX_PATH] = {};
  DWORD length = sizeof image;
  const bool named = check.QueryImage(process, 0, image, &length) && length > 0 && length < sizeof image;
  CloseHandle(process);
  return named && lstrcmpiA(image, check.Own) == 0;
}

// A shown full-screen saver of this same program, or null. Any program can make a window
// of this class and title, shown or not, as small as a pixel or off the screen: a hidden
// one, or one of another program, is no saver, and must not keep this one (and its
// password) from starting. Where the platform cannot say which program a window runs, a
// shown one counts.
HWND RunningSaver() {
  ProgramCheck check;
  const bool canCheck = BeginProgramCheck(check);
  HWND running = nullptr;
  for (HWND found = FindWindowExA(nullptr, nullptr, ClassName, FullScreenTitle); found != nullptr;
       found = FindWindowExA(nullptr, found, ClassName, FullScreenTitle)) {
    if (IsWindowVisible(found) && (!canCheck || RunsThisProgram(check, found))) {
      running = found;
      break;
    }
  }
  EndProgramCheck(check);
  return running;
}

WindowShape PreviewShape(HWND parent) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(parent, &client);
  return {0, QUILLO_PREVIEW_STYLE, "Preview", {0, 0, client.right, client.bottom}};
}

WindowShape FullScreenShape(const RECT& clip) {
  return {QUILLO_SAVER_EXSTYLE, QUILLO_SAVER_STYLE, FullScreenTitle,
          {clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top}};
}
}  // namespace

int RunSaver(HWND parent, SceneLayer scene) {
  if (scene.Handle == nullptr || scene.Run == nullptr) return -1;
  Saver = NewSaverWindow();
  Saver.Scene = scene;
  WNDCLASSA saverClass = {};
  saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;  // own DC: the GL context keeps it
  saverClass.lpfnWndProc = SaverClassProc;
  saverClass.hInstance = InstanceHandle;
  saverClass.hIcon = LoadIconA(InstanceHandle, MAKEINTRESOURCEA(100));  // none by that number: no icon
  saverClass.hCursor = nullptr;
  saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  saverClass.lpszClassName = ClassName;

  WindowShape shape;
  if (parent != nullptr) {
    shape = PreviewShape(parent);
    Saver.Preview = true;
  } else {
    // The clip box of the screen's DC, which may start at negative coordinates.
    RECT clip = {0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetClipBox(screen, &clip);
    ReleaseDC(nullptr, screen);
    HWND running = RunningSaver();
    if (running != nullptr) {
      SetForegroundWindow(running);
      return 0;
    }
    LoadPasswordModule(Saver);
    shape = FullScreenShape(clip);
  }
  Saver.AutoPlayMessage = IsWin9x ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;

  HWND window = nullptr;
  if (RegisterClassA(&saverClass) != 0)
    window = CreateWindowExA(shape.ExStyle, ClassName, shape.Title, shape.Style, shape.Bounds.left, shape.Bounds.top,
                             shape.Bounds.right, shape.Bounds.bottom, parent, nullptr, InstanceHandle, nullptr);
  int result = -1;  // no window: the saver never ran
  if (window != nullptr) {
    if (parent == nullptr) SetForegroundWindow(window);
    result = Saver.Scene.Run(Saver);
  }
  UnloadPasswordModule(Saver);
  return result;
}

const SaverWindow& LastSaverRun() { return Saver; }

bool PumpSaverMessages(int* code) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      *code = int(message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

void WaitForSaverMessage(DWORD milliseconds) {
  // MWMO_INPUTAVAILABLE: input already in the queue, seen by an earlier peek but left
  // there, ends the wait too.
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

namespace {
LRESULT ApplySaverRules(SaverWindow& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!saver.Preview && !saver.CloseAllowed) {
    if (message == WM_CLOSE && IsWin9x && !VerifyPassword(saver, window)) {
      GetCursorPos(&saver.LastCursorPos);  // measure the next move from where the cursor is now
      return 0;
    }
    if (message == WM_APP && IsWin9x) return saver.PasswordVerifier != nullptr ? saver.PasswordVerifier(window) : 1;
    if (!saver.InVerify && message == WM_SETCURSOR) {
      SetCursor(nullptr);
      return 1;
    }
    if (!saver.InVerify) ApplyDismissalRule(saver, window, message, wParam);
  }
  if (saver.AutoPlayMessage != 0 && message == saver.AutoPlayMessage) {
    PostClose(window);
    return saver.PasswordVerifier != nullptr ? 1 : 0;  // 1 cancels the AutoPlay while a password is in force
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK SaverClassMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Saver.Window = window;
      DetachInputMethod(Saver, window);
      GetCursorPos(&Saver.LastCursorPos);
      if (!Saver.Preview) SetCursor(nullptr);
      break;
    case WM_DESTROY:
      RestoreInputMethod(Saver, window);
      PostQuitMessage(0);
      break;
    case WM_SETTEXT:
      return 0;  // the title never changes
    case WM_PAINT:
      if (Saver.CloseAllowed) return DefWindowProcA(window, message, wParam, lParam);  // validates, draws nothing
      if (!Saver.Preview) SetCursor(nullptr);
      break;
    case WM_HELP:
      if (Saver.Preview) return 1;
      break;
    case WM_CONTEXTMENU:
      if (!Saver.Preview) break;
      PassToPreviewParent(window, message, lParam);
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (Saver.CloseAllowed) return DefWindowProcA(window, message, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      // Compared whole: a value that differs only in its low four bits goes on.
      if (!Saver.Preview && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) return 0;
      break;
    case WM_TIMER:
      if (Saver.CloseAllowed) return 0;
      Sleep(0);
      break;
  }
  LRESULT result = 0;
  if (Saver.Scene.Handle(Saver, window, message, wParam, lParam, &result)) return result;
  return ApplySaverRules(Saver, window, message, wParam, lParam);
}
}  // namespace

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedProcedureCall(SaverClassMessage, window, message, wParam, lParam);
}
