#include "host/win32/startup.h"

#include <cstdint>

#include "host/command_line.h"
#include "host/win32/config_dialog.h"
#include "host/win32/fault_guard.h"
#include "host/win32/password.h"
#include "host/win32/saver_window.h"
#include "host/win32/single_instance.h"
#include "resources/resource_ids.h"

namespace {
bool ReportsWin9x() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;  // 148
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// Handles arrive as 32-bit decimal numbers; 64-bit Windows takes a window handle
// sign-extended from its low 32 bits.
HWND WindowFromNumber(uint32_t number) { return HWND(intptr_t(int32_t(number))); }

// A missing or unusable owner falls back to whatever is in the foreground.
HWND OwnerOrForeground(uint32_t number) {
  HWND owner = WindowFromNumber(number);
  return number != 0 && IsWindow(owner) ? owner : GetForegroundWindow();
}

// The display settings pass a window of their own; the desktop and a saver window are
// none (CanHostPreview).
bool UsablePreviewParent(HWND parent) {
  char className[256] = "";
  const bool named = IsWindow(parent) && GetClassNameA(parent, className, sizeof className) > 0;
  return CanHostPreview(named ? className : nullptr);
}

int RunMode(const char* tail, SceneLayer scene) {
  const CommandChoice choice = ChooseMode(tail);
  switch (choice.Mode) {
    case CommandMode::ConfigNoOwner:
      return ShowConfigDialog(nullptr);
    case CommandMode::FullScreen:
      return RunSaver(nullptr, scene);
    case CommandMode::Preview:
      if (choice.Handle == 0 || !UsablePreviewParent(WindowFromNumber(choice.Handle))) return -1;
      return RunSaver(WindowFromNumber(choice.Handle), scene);
    case CommandMode::Config:
      return ShowConfigDialog(OwnerOrForeground(choice.Handle));
    case CommandMode::ChangePassword:
      if (!IsWin9x) return -1;
      ChangeSaverPassword(OwnerOrForeground(choice.Handle));
      return 0;
    case CommandMode::Invalid:
      return -1;
  }
  return -1;
}
}  // namespace

int ShowConfigDialog(HWND owner) {
  return int(DialogBoxParamA(InstanceHandle, MAKEINTRESOURCEA(QUILLO_CONFIG_DIALOG), owner, ConfigDialogProc, 0));
}

int HostMain(HINSTANCE instance, const char* tail, SceneLayer scene) {
  InstanceHandle = instance;
  IsWin9x = ReportsWin9x();
  InstallFaultGuard();
  const int result = RunMode(tail, scene);
  RemoveFaultGuard();
  return result;
}
