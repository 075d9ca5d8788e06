/*
 * Decides whether the mouse moved enough: offsets 2 and 2 do not, 3 and 2 do.
 */
#include "host/cursor_rule.h"

bool CursorMovedFar(int32_t x, int32_t y, int32_t lastX, int32_t lastY) {
  const int64_t dx = int64_t(x) - lastX, dy = int64_t(y) - lastY;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > MoveThreshold;
}
