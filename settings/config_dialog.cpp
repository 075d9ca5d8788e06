/*
 * Fills four sliders from the stored settings and, on OK, turns their positions back into
 * settings, derives the base colour and saves. Settings is the state both directions share, and
 * the slider_positions functions do the converting. Cancel ends the dialog without touching
 * Settings or the store.
 */
#include "settings/config_dialog.h"

#include <commctrl.h>

#include "scene/colour.h"
#include "settings/settings.h"
#include "settings/slider_positions.h"
#include "settings/store.h"

namespace {
constexpr int CancelButton = 1012;  // IDCANCEL (2), which Esc sends, is not it
constexpr int MainColourSlider = 1025;
constexpr int CoverageSlider = 1027;
constexpr int ChangeRateSlider = 1028;
constexpr int SpawnPointsSlider = 1030;

// The range goes first, so the slider clamps the position into its own range.
void SetUpSlider(HWND dialog, int id, SliderRange range, int32_t position, LPARAM pageSize) {
  SendDlgItemMessageA(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(range.min, range.max));
  // The clamp can change a setting nobody moved: SpawnPoints 40 gives position 0, the slider holds
  // it at 2, and OK then saves 33.
  SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, LPARAM(position));
  SendDlgItemMessageA(dialog, id, TBM_SETLINESIZE, 0, 1);
  SendDlgItemMessageA(dialog, id, TBM_SETPAGESIZE, 0, pageSize);
}

int32_t SliderPosition(HWND dialog, int id) {
  return int32_t(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

INT_PTR OnInitDialog(HWND dialog) {
  InitCommonControls();
  // Must run before the sliders are set up, since their positions are computed from Settings.
  LoadSettings();
  SetUpSlider(dialog, MainColourSlider, MainColourRange, MainColourPosition(Settings.MainColour), 16);
  SetUpSlider(dialog, CoverageSlider, CoverageRange, CoveragePosition(Settings.Coverage), 1);
  SetUpSlider(dialog, ChangeRateSlider, ChangeRateRange, ChangeRatePosition(Settings.ChangeRate), 1);
  SetUpSlider(dialog, SpawnPointsSlider, SpawnPointsRange, SpawnPointsPosition(Settings.SpawnPoints), 1);
  return TRUE;
}

// Saves all four whether or not a slider moved; a failed save still closes the dialog.
void OnOk(HWND dialog) {
  Settings.MainColour = MainColourFromPosition(SliderPosition(dialog, MainColourSlider));
  Settings.Coverage = CoverageFromPosition(SliderPosition(dialog, CoverageSlider));
  Settings.ChangeRate = ChangeRateFromPosition(SliderPosition(dialog, ChangeRateSlider));
  Settings.SpawnPoints = SpawnPointsFromPosition(SliderPosition(dialog, SpawnPointsSlider));
  // BaseColour is derived from MainColour and does not follow a change to Settings by itself.
  SetBaseColour(Settings.MainColour);
  SaveSettings();
  EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      OnOk(dialog);
      break;
    case CancelButton:
      // The same result as OK, so the dialog's return value cannot tell the two apart.
      EndDialog(dialog, 1);
      break;
    default:
      break;
  }
}
}  // namespace

// FALSE leaves a message to the dialog manager's default handling; TRUE from WM_INITDIALOG lets it
// set the initial focus.
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam));
      return FALSE;
    default:
      return FALSE;
  }
}

bool PrepareConfigDialog(HINSTANCE) { return true; }
