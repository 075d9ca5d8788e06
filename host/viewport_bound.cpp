/*
 * Bounds width and height independently, each centred within its own limit.
 */
#include "host/viewport_bound.h"

namespace {
// One side: its length and where it starts.
void BoundSide(int32_t length, int32_t max, int32_t* start, int32_t* bounded) {
  // Clamped first, so the spare halved below is never negative: length 101 with max 50 starts at
  // 25.
  if (length < 0) length = 0;
  *bounded = max >= 1 && length > max ? max : length;
  *start = (length - *bounded) / 2;
}
}  // namespace

SceneViewport BoundViewport(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) {
  SceneViewport box;
  BoundSide(width, maxWidth, &box.X, &box.Width);
  BoundSide(height, maxHeight, &box.Y, &box.Height);
  return box;
}
