/*
 * Decides from a snapshot of the surfaces whether to draw now or how long to wait, keeping no
 * state between calls.
 */
#include "host/frame_pacing.h"

FrameDecision DecideNextFrame(const PacedSurface* surfaces, int count, int64_t now, int64_t lastFrame,
                              int64_t leastGap) {
  bool anyReady = false;
  for (int i = 0; i < count; ++i) anyReady = anyReady || surfaces[i].Ready;
  if (!anyReady) return {false, -1};
  if (lastFrame >= 0 && now - lastFrame < leastGap) return {false, leastGap - (now - lastFrame)};
  int64_t wait = -1;
  for (int i = 0; i < count; ++i) {
    if (!surfaces[i].Waiting) continue;
    const int64_t left = StragglerMicroseconds - (now - surfaces[i].WaitingSince);
    // Keeps the shortest remainder: surfaces that have waited 30000 and 80000 us leave 70000 and
    // 20000, so wait becomes 20000.
    if (left > 0 && (wait < 0 || left < wait)) wait = left;
  }
  if (wait > 0) return {false, wait};
  return {true, 0};
}
