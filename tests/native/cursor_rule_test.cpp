/*
 * Pins how far the cursor may move before it dismisses: the horizontal and vertical distances are
 * added, so (2, 2) stays at 4 while (3, 2) dismisses at 5.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host/cursor_rule.h"

namespace {

TEST(CursorRule, MovesBeyondFourPixelsDismiss) {
  struct Case { int32_t x, y; bool far; } cases[] = {
      {0, 0, false}, {4, 0, false}, {2, 2, false}, {-4, 0, false}, {0, -4, false}, {-2, 2, false},
      {5, 0, true},  {3, 2, true},  {0, -5, true}, {-3, -2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorMovedFar(100 + c.x, 50 + c.y, 100, 50), c.far) << c.x << "," << c.y;
    EXPECT_EQ(CursorMovedFar(-3000 + c.x, -20 + c.y, -3000, -20), c.far) << "negative screen coordinates";
  }
  // Each axis differs by 2^32 - 1, which a 32-bit subtraction could not hold.
  EXPECT_TRUE(CursorMovedFar(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN)) << "no overflow";
}

}  // namespace
