// When a saver that shows one frame on several surfaces draws its next frame: the
// scene advances once per frame whatever the number of surfaces, so a frame waits for
// every surface the compositor still shows to be ready for it. Portable, no window.
#pragma once
#include <cstdint>

// A surface that has drawn and asked for a frame callback and not had it within this
// long is taken as not shown (an output the compositor does not draw), and the other
// surfaces no longer wait for it.
constexpr int64_t StragglerMicroseconds = 100000;

struct PacedSurface {
  bool Ready;            // it can draw now: configured, and no frame callback outstanding
  bool Waiting;          // its frame callback is outstanding
  int64_t WaitingSince;  // with Waiting: when the callback was asked for, microseconds
};

struct FrameDecision {
  bool DrawNow;              // draw the next frame on every ready surface now
  int64_t WaitMicroseconds;  // otherwise how long nothing but an event can change that;
                             // -1: only an event can
};

// `now` and `lastFrame` on the same monotonic clock in microseconds; lastFrame < 0
// before the first frame; leastGap: the least time between two frames (0: none).
// No ready surface: wait for an event. Within leastGap of the last frame: wait for the
// rest of it. A surface waiting less than StragglerMicroseconds: wait for its callback,
// at most until it counts as not shown. Otherwise draw.
FrameDecision DecideNextFrame(const PacedSurface* surfaces, int count, int64_t now, int64_t lastFrame,
                              int64_t leastGap);
