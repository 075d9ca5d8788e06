// When the next frame is drawn across several surfaces: once every shown surface is
// ready, never sooner than --delay after the last one, and never held up for long by a
// surface the compositor does not show.
#include <gtest/gtest.h>

#include <vector>

#include "host/frame_pacing.h"

namespace {
const PacedSurface Ready = {true, false, 0};
const PacedSurface Empty = {false, false, 0};
// The time is when the wait began, on the same microsecond clock as `now`, so WaitingSince(now -
// 5000) has waited 5 ms.
PacedSurface WaitingSince(int64_t t) { return {false, true, t}; }

// Each row is one call of DecideNextFrame. A Wait of -1 goes with rows where no surface is ready,
// so there is no time to wake at; a positive Wait is the time left until a limit runs out. For
// example, a last frame 3000 ago with a least gap of 10000 leaves 7000.
TEST(FramePacing, Cases) {
  // A fixed clock keeps the rows exact, and it is large enough that the times subtracted from it
  // stay positive.
  const int64_t now = 1000000;
  const struct {
    const char* What;
    std::vector<PacedSurface> Surfaces;
    // LastFrame is -1 before any frame has been drawn; the least gap is then ignored, however
    // long.
    int64_t LastFrame, LeastGap;
    bool DrawNow;
    int64_t Wait;
  } cases[] = {
      {"no surface at all", {}, -1, 0, false, -1},
      {"only empty slots", {Empty, Empty}, -1, 0, false, -1},
      {"every surface waiting for its callback", {WaitingSince(now - 5000), WaitingSince(now)}, now - 5000, 0, false, -1},
      {"the first frame on the first ready surface", {Ready, Empty}, -1, 0, true, 0},
      {"all ready", {Ready, Ready}, now - 16000, 0, true, 0},
      {"one ready, one waiting 5 ms: wait for the other's callback",
       {Ready, WaitingSince(now - 5000)}, now - 5000, 0, false, StragglerMicroseconds - 5000},
      {"the nearest straggler limit counts", {Ready, WaitingSince(now - 90000), WaitingSince(now - 10000)}, now - 90000, 0,
       false, StragglerMicroseconds - 90000},
      {"a surface waiting past the limit is not shown: draw the others",
       {Ready, WaitingSince(now - StragglerMicroseconds)}, now - 16000, 0, true, 0},
      {"within --delay of the last frame", {Ready, Ready}, now - 3000, 10000, false, 7000},
      {"--delay has passed", {Ready, Ready}, now - 10000, 10000, true, 0},
      {"--delay does not hold the first frame", {Ready}, -1, 10000000, true, 0},
      {"--delay first, then the straggler", {Ready, WaitingSince(now - 1000)}, now - 1000, 20000, false, 19000},
  };
  for (const auto& c : cases) {
    // The rows without surfaces pass a count of 0, where data() may be null.
    const FrameDecision d = DecideNextFrame(c.Surfaces.data(), int(c.Surfaces.size()), now, c.LastFrame, c.LeastGap);
    EXPECT_EQ(d.DrawNow, c.DrawNow) << c.What;
    EXPECT_EQ(d.WaitMicroseconds, c.Wait) << c.What;
  }
}
}  // namespace
