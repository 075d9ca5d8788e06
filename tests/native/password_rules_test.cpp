// The guard after a verification, across the wrap of the tick counter.
#include <gtest/gtest.h>

#include "host/password_rules.h"

namespace {

struct GuardCase {
  uint32_t now;
  uint32_t last;
  bool within;
  const char* what;
};

// The expected answers follow now - last in unsigned 32-bit arithmetic, where the wrap cancels
// out: 0xFFFFFFF0 + 100 is 84, and 84 - 0xFFFFFFF0 is 100 again, below 200.
TEST(VerifyGuard, HoldsBackOnlyWithin200MsOfTheLastEnd) {
  // NoVerifyYet needs its own test before any subtraction: its value is all bits set, so a counter
  // at 100 would otherwise seem 101 ms after it and be held back.
  const GuardCase cases[] = {
      {1000, 1000, true, "at the end of the prompt"},
      {1199, 1000, true, "199 ms after"},
      {1200, 1000, false, "200 ms after"},
      {1300, 1000, false, "300 ms after"},
      {0xFFFFFFF0u + 100u, 0xFFFFFFF0u, true, "100 ms after, across the wrap"},
      {0xFFFFFFF0u + 300u, 0xFFFFFFF0u, false, "300 ms after, across the wrap"},
      {0xFFFFFF00u + 199u, 0xFFFFFF00u, true, "199 ms after, just before the wrap"},
      {0, 0xFFFFFFFEu, true, "2 ms after, the counter at 0"},
      {999, 1000, false, "a tick before the last end: 2^32 - 1 ms after"},
      {0, NoVerifyYet, false, "none yet, counter at 0"},
      {100, NoVerifyYet, false, "none yet, counter at 100 (1 to 199 ms after all bits set)"},
      {198, NoVerifyYet, false, "none yet, counter at 198"},
      {NoVerifyYet, NoVerifyYet, false, "none yet, counter at all bits set"},
      {12345678, NoVerifyYet, false, "none yet, any counter"},
  };
  for (const GuardCase& c : cases) {
    EXPECT_EQ(WithinVerifyGuard(c.now, c.last), c.within)
        << c.what << ": now " << c.now << ", last " << c.last;
  }
}

}  // namespace
