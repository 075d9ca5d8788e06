#include "host/win32/config_dialog.h"

#include <commctrl.h>

#include <cstdio>

#include "host/win32/fault_guard.h"
#include "host/win32/registry_store.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "settings/slider_positions.h"

namespace {
constexpr int CancelButton = QUILLO_CANCEL_BUTTON;
constexpr int MainColourSlider = QUILLO_MAIN_COLOUR_SLIDER;
constexpr int CoverageSlider = QUILLO_COVERAGE_SLIDER;
constexpr int ChangeRateSlider = QUILLO_CHANGE_RATE_SLIDER;
constexpr int SpawnPointsSlider = QUILLO_SPAWN_POINTS_SLIDER;

struct ConfigDialogModule {
  HWND Strip = nullptr;           // the image static showing the colour strip
  HBITMAP ScaledStrip = nullptr;  // the strip stretched to the display's scale; null at 100 %
};
ConfigDialogModule Dialog;

// The template's one image static: the colour strip. It has no id of its own.
HWND FindStrip(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
  return nullptr;
}

// The dialog grows with the display's scale but an image static keeps its bitmap's own
// pixels, so the strip is stretched by the same factor to stay as wide as the slider's
// track. At 100 % nothing changes; a step that fails leaves the strip at its own size.
void ScaleStrip(HWND dialog) {
  Dialog.Strip = FindStrip(dialog);
  if (Dialog.Strip == nullptr) return;
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(dialog, dc);
  HBITMAP strip = HBITMAP(SendMessageA(Dialog.Strip, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP size = {};
  if (strip == nullptr || GetObjectA(strip, sizeof size, &size) == 0) return;
  const int width = StripLengthAtDpi(size.bmWidth, dpi), height = StripLengthAtDpi(size.bmHeight, dpi);
  if (width == size.bmWidth && height == size.bmHeight) return;
  HBITMAP scaled = HBITMAP(CopyImage(strip, IMAGE_BITMAP, width, height, 0));
  if (scaled == nullptr) return;
  // The static resizes itself to the new bitmap and hands back the one it loaded, which
  // nothing else holds.
  HBITMAP previous = HBITMAP(SendMessageA(Dialog.Strip, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(scaled)));
  if (previous != nullptr && previous != scaled) DeleteObject(previous);
  Dialog.ScaledStrip = scaled;
}

// A static never deletes a bitmap it was given; what it hands back is a copy of its
// own only when the bitmap had alpha, and then that is the caller's too.
void ReleaseScaledStrip() {
  if (Dialog.ScaledStrip != nullptr) {
    HBITMAP returned = HBITMAP(SendMessageA(Dialog.Strip, STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (returned != nullptr && returned != Dialog.ScaledStrip) DeleteObject(returned);
    DeleteObject(Dialog.ScaledStrip);
  }
  Dialog = ConfigDialogModule{};
}

// The range goes first, so the slider clamps the position into its own range.
void SetUpSlider(HWND dialog, int id, SliderRange range, int32_t position, LPARAM pageSize) {
  SendDlgItemMessageA(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(range.min, range.max));
  SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, LPARAM(position));
  SendDlgItemMessageA(dialog, id, TBM_SETLINESIZE, 0, 1);
  SendDlgItemMessageA(dialog, id, TBM_SETPAGESIZE, 0, pageSize);
}

int32_t SliderPosition(HWND dialog, int id) {
  return int32_t(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

INT_PTR OnInitDialog(HWND dialog) {
  InitCommonControls();
  LoadSettings();
  SetUpSlider(dialog, MainColourSlider, MainColourRange, MainColourPosition(Settings.MainColour), 16);
  SetUpSlider(dialog, CoverageSlider, CoverageRange, CoveragePosition(Settings.Coverage), 1);
  SetUpSlider(dialog, ChangeRateSlider, ChangeRateRange, ChangeRatePosition(Settings.ChangeRate), 1);
  SetUpSlider(dialog, SpawnPointsSlider, SpawnPointsRange, SpawnPointsPosition(Settings.SpawnPoints), 1);
  ScaleStrip(dialog);
  return TRUE;
}

// The system's own words for `code` (trailing line ends cut), or its number when it has
// none.
void SystemReason(DWORD code, char* text, DWORD size) {
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                size, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
    text[--length] = '\0';
  if (length == 0) std::snprintf(text, size, "Error %lu.", static_cast<unsigned long>(code));
}

// Owned by the dialog, so the dialog waits behind it and stays open afterwards.
void ShowSaveFailure(HWND dialog, long code) {
  char reason[512];
  SystemReason(DWORD(code), reason, sizeof reason);
  char text[768];
  std::snprintf(text, sizeof text,
                "The settings could not be saved to HKEY_CURRENT_USER\\Software\\Vantorix\\Quillomarent.\n\n%s",
                reason);
  MessageBoxA(dialog, text, "Quillomarent", MB_OK | MB_ICONERROR);
}

// Saves all four whether or not a slider moved. A save that fails says why and leaves
// the dialog open, so the user may try again or leave with Cancel.
void OnOk(HWND dialog) {
  Settings.MainColour = MainColourFromPosition(SliderPosition(dialog, MainColourSlider));
  Settings.Coverage = CoverageFromPosition(SliderPosition(dialog, CoverageSlider));
  Settings.ChangeRate = ChangeRateFromPosition(SliderPosition(dialog, ChangeRateSlider));
  Settings.SpawnPoints = SpawnPointsFromPosition(SliderPosition(dialog, SpawnPointsSlider));
  const long saved = SaveSettings();
  if (saved != ERROR_SUCCESS) {
    ShowSaveFailure(dialog, saved);
    return;
  }
  EndDialog(dialog, 1);
}

// The strip's static draws its bitmap with StretchBlt into its client area, which its
// sunken edge makes narrower than the bitmap; the default stretch mode (BLACKONWHITE)
// ANDs the columns it drops into their neighbours, leaving columns of colours the strip
// never had. COLORONCOLOR drops them whole. Any other static keeps its mode; the answer
// is always the default handling's (FALSE).
INT_PTR OnStaticColour(HDC dc, HWND control) {
  if (control != nullptr && control == Dialog.Strip) SetStretchBltMode(dc, COLORONCOLOR);
  return FALSE;
}

void OnCommand(HWND dialog, int id) {
  switch (id) {
    case QUILLO_OK_BUTTON:
      OnOk(dialog);
      break;
    case CancelButton:
      EndDialog(dialog, 1);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK ConfigDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam));
      return FALSE;
    case WM_CTLCOLORSTATIC:
      return OnStaticColour(HDC(wParam), HWND(lParam));
    case WM_DESTROY:
      ReleaseScaledStrip();
      return FALSE;
    default:
      return FALSE;
  }
}
}  // namespace

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // On 64-bit Windows a dialog procedure has a window procedure's very type.
  return GuardedProcedureCall(ConfigDialogMessage, dialog, message, wParam, lParam);
}
