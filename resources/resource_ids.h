// The numbers that the Windows resources, the code using them and the end-to-end probe
// share: resource ids, the configuration dialog's control ids, and the styles of the
// windows that the platform and the tests look for. Preprocessor lines only, so that the
// resource compiler reads it too; <windows.h> and <commctrl.h> come first.
#ifndef QUILLO_RESOURCE_IDS_H
#define QUILLO_RESOURCE_IDS_H

// Resources, by number.
#define QUILLO_CONFIG_DIALOG 2003      // the configuration dialog's template
#define QUILLO_STRIP_BITMAP 113        // the colour strip under the MainColour slider
#define QUILLO_ICON_GROUP 109          // the executable's icon
#define QUILLO_DESCRIPTION_STRING 1    // "Quillomarent Screen Saver", the name the platform shows

// The dialog's controls. Cancel has an id of its own: IDCANCEL (2), which Esc and the
// close box send, must not close the dialog.
#define QUILLO_OK_BUTTON IDOK
#define QUILLO_CANCEL_BUTTON 1012
#define QUILLO_MAIN_COLOUR_SLIDER 1025
#define QUILLO_COVERAGE_SLIDER 1027
#define QUILLO_CHANGE_RATE_SLIDER 1028
#define QUILLO_SPAWN_POINTS_SLIDER 1030
// The strip's image static, which has no id: found by this style.
#define QUILLO_STRIP_STYLE (WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_SUNKEN)

// The saver's windows: full screen over everything, and the preview inside the display
// settings' window.
#define QUILLO_SAVER_STYLE (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
#define QUILLO_SAVER_EXSTYLE WS_EX_TOPMOST
#define QUILLO_PREVIEW_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)

#endif
