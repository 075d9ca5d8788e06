#include "host/win32/saver_window.h"

#include <imm.h>

#include "host/cursor_rule.h"
#include "host/win32/password.h"
#include "host/win32/platform.h"
#include "host/win32/system_library.h"
#include "resources/resource_ids.h"

bool PreviewMode = false;
POINT LastCursorPos = {0, 0};

namespace {
typedef HIMC(WINAPI* ImmAssociateContextProc)(HWND, HIMC);

struct SaverModule {
  HWND SaverWindow = nullptr;                      // the window RunSaver made; null if none
  SceneProcedure Scene = nullptr;                  // what RunSaver was given, behind the class procedure
  UINT AutoPlayMessage = 0;                        // "QueryCancelAutoPlay" on 95/98; 0 elsewhere
  HMODULE ImmModule = nullptr;                     // IMM32.DLL, only if the process had it loaded
  ImmAssociateContextProc ImmAssociateProc = nullptr;
  HIMC SavedImeContext = nullptr;                  // the input context detached at creation
};
SaverModule Saver;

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
void DetachInputMethod(HWND window) {
  Saver.ImmModule = GetModuleHandleA("IMM32.DLL");  // never loaded here
  if (Saver.ImmModule == nullptr) return;
  Saver.ImmAssociateProc = reinterpret_cast<ImmAssociateContextProc>(
      reinterpret_cast<void*>(GetProcAddress(Saver.ImmModule, "ImmAssociateContext")));
  if (Saver.ImmAssociateProc != nullptr) Saver.SavedImeContext = Saver.ImmAssociateProc(window, nullptr);
}

void RestoreInputMethod(HWND window) {
  if (Saver.ImmModule != nullptr && Saver.ImmAssociateProc != nullptr && Saver.SavedImeContext != nullptr)
    Saver.ImmAssociateProc(window, Saver.SavedImeContext);
}

// The preview parent belongs to another process: screen coordinates travel safely,
// but a HELPINFO address would point into this process, so help is not passed on.
void PassToPreviewParent(HWND window, UINT message, LPARAM lParam) {
  HWND parent = GetParent(window);
  if (parent != nullptr && IsWindow(parent)) PostMessageA(parent, message, WPARAM(parent), lParam);
}

void MouseMoveRule(HWND window) {
  POINT now;
  if (!GetCursorPos(&now)) return;
  if (!CursorMovedFar(now.x, now.y, LastCursorPos.x, LastCursorPos.y)) return;
  PostClose(window);
  LastCursorPos = now;
}

// Input, activation and power events that end a full-screen saver.
void ApplyDismissalRule(HWND window, UINT message, WPARAM wParam) {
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
      MouseMoveRule(window);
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

int RunSaver(HWND parent, SceneProcedure scene) {
  if (scene == nullptr) return -1;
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
    PreviewMode = true;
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
    LoadPasswordModule();
    shape = FullScreenShape(clip);
  }
  Saver.AutoPlayMessage = IsWin9x ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;

  if (RegisterClassA(&saverClass) != 0)
    Saver.SaverWindow = CreateWindowExA(shape.ExStyle, ClassName, shape.Title, shape.Style, shape.Bounds.left,
                                        shape.Bounds.top, shape.Bounds.right, shape.Bounds.bottom, parent, nullptr,
                                        InstanceHandle, nullptr);
  int result = -1;  // no window: the saver never ran
  if (Saver.SaverWindow != nullptr) {
    if (parent == nullptr) SetForegroundWindow(Saver.SaverWindow);
    MSG message = {};
    // -1 is an error, not a message: looping on it would never end.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    result = message.message == WM_QUIT ? int(message.wParam) : -1;
  }
  UnloadPasswordModule();
  return result;
}

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DetachInputMethod(window);
      GetCursorPos(&LastCursorPos);
      if (!PreviewMode) SetCursor(nullptr);
      break;
    case WM_DESTROY:
      RestoreInputMethod(window);
      PostQuitMessage(0);
      break;
    case WM_SETTEXT:
      return 0;  // the title never changes
    case WM_PAINT:
      if (CloseAllowed) return DefWindowProcA(window, message, wParam, lParam);  // validates, draws nothing
      if (!PreviewMode) SetCursor(nullptr);
      break;
    case WM_HELP:
      if (PreviewMode) return 1;
      break;
    case WM_CONTEXTMENU:
      if (!PreviewMode) break;
      PassToPreviewParent(window, message, lParam);
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (CloseAllowed) return DefWindowProcA(window, message, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      // Compared whole: a value that differs only in its low four bits goes on.
      if (!PreviewMode && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) return 0;
      break;
    case WM_TIMER:
      if (CloseAllowed) return 0;
      Sleep(0);
      break;
  }
  return Saver.Scene(window, message, wParam, lParam);
}

LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!PreviewMode && !CloseAllowed) {
    if (message == WM_CLOSE && IsWin9x && !VerifyPassword(window)) {
      GetCursorPos(&LastCursorPos);  // measure the next move from where the cursor is now
      return 0;
    }
    if (message == WM_APP && IsWin9x) return PasswordVerifier != nullptr ? PasswordVerifier(window) : 1;
    if (!InVerify && message == WM_SETCURSOR) {
      SetCursor(nullptr);
      return 1;
    }
    if (!InVerify) ApplyDismissalRule(window, message, wParam);
  }
  if (Saver.AutoPlayMessage != 0 && message == Saver.AutoPlayMessage) {
    PostClose(window);
    return PasswordVerifier != nullptr ? 1 : 0;  // 1 cancels the AutoPlay while a password is in force
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
