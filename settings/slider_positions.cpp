/*
 * Pure arithmetic between settings and slider positions; fractions are cut off on the way to a
 * position, so a setting between two steps comes back as a neighbouring one.
 */
#include "settings/slider_positions.h"

#include "settings/store_values.h"

namespace {
// Truncated toward zero, the low 32 bits taken as signed.
int32_t LowBitsOfTruncated(double value) { return int32_t(Low32OfTruncated(value)); }
}  // namespace

int32_t MainColourPosition(int32_t mainColour) { return mainColour; }

int32_t CoveragePosition(float coverage) { return LowBitsOfTruncated((double(coverage) - 4.0) * 0.25); }

int32_t ChangeRatePosition(float changeRate) { return LowBitsOfTruncated(double(changeRate)); }

int32_t SpawnPointsPosition(int32_t spawnPoints) {
  // The factor is slightly below 1/3, so rounding can only leave a multiple of 3 at or just above
  // its whole position, and truncation still finds it.
  return LowBitsOfTruncated(13.0 - spawnPoints * 0.3333333333333333);
}

int32_t MainColourFromPosition(int32_t position) { return position; }

float CoverageFromPosition(int32_t position) { return float((int64_t(position) + 1) * 4); }

float ChangeRateFromPosition(int32_t position) { return float(position); }

int32_t SpawnPointsFromPosition(int32_t position) { return int32_t((13 - int64_t(position)) * 3); }

int32_t StripLengthAtDpi(int32_t pixels, int32_t dpi) {
  if (dpi <= 0) return pixels;
  // Adding 48, half of 96, rounds to nearest: 1 pixel at 144 gives 192 / 96 = 2.
  return int32_t((int64_t(pixels) * dpi + 48) / 96);
}
