// The mouse-move rule of the full-screen saver, without a window.
#pragma once
#include <cstdint>

// Pixels a move must exceed, as |dx| + |dy| from the reference position, to dismiss.
constexpr int32_t MoveThreshold = 4;

// True when (x, y) lies more than MoveThreshold from (lastX, lastY); no overflow for
// any screen coordinates.
bool CursorMovedFar(int32_t x, int32_t y, int32_t lastX, int32_t lastY);
