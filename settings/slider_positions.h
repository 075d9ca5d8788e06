// How the configuration dialog's four sliders and the four settings map onto each
// other, and the size of the colour strip under the MainColour slider at the display's
// scale. Portable, so both are tested without a dialog.
#pragma once
#include <cstdint>

// A slider's range; a slider moves any position outside it to the nearer end.
struct SliderRange {
  int32_t min;  // leftmost (horizontal) or topmost (vertical) position
  int32_t max;
};

constexpr SliderRange MainColourRange = {0, 255};
constexpr SliderRange CoverageRange = {0, 10};
constexpr SliderRange ChangeRateRange = {0, 10};
constexpr SliderRange SpawnPointsRange = {2, 12};

// Positions for opening the dialog, before the slider clamps them. Each is the low 32
// bits of the truncated number, taken as signed; NaN and infinities give 0.
int32_t MainColourPosition(int32_t mainColour);    // the setting itself: -5 stays -5
int32_t CoveragePosition(float coverage);          // (Coverage - 4) / 4: 3 gives 0, 23 gives 4, 50 gives 11
int32_t ChangeRatePosition(float changeRate);      // whole part: 11 gives 11, 2^31 gives -2^31, 2^32 gives 0
int32_t SpawnPointsPosition(int32_t spawnPoints);  // 13 - SpawnPoints / 3: 16 gives 7, 0 gives 13, 40 gives 0

// Settings for OK, from positions inside the ranges above; for those, each is the
// exact inverse of the direction above.
int32_t MainColourFromPosition(int32_t position);   // the position itself, 0..255
float CoverageFromPosition(int32_t position);       // (position + 1) * 4: 4..44
float ChangeRateFromPosition(int32_t position);     // the position: 0..10
int32_t SpawnPointsFromPosition(int32_t position);  // (13 - position) * 3: 33 at 2 down to 3 at 12

// The dialog grows with the display's scale (dots per inch, 96 at 100 %), while a bitmap
// keeps its own pixels: a length of the colour strip at `dpi`, rounded to the nearest
// pixel (halves up). 256 gives 384 at 144 (150 %) and 320 at 120; 0 or a negative dpi
// leaves the length as it is.
int32_t StripLengthAtDpi(int32_t pixels, int32_t dpi);
