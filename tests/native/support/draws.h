// Test helpers over the generator: count draws between two states, read the draw
// stream without touching the source, and aim one chosen draw at a chosen value.
#pragma once
#include <cstdint>

#include "scene/random.h"

// Number of draws that take state `from` to state `to`; -1 if more than `limit`.
inline long DrawsBetween(uint32_t from, uint32_t to, long limit = 100000) {
  for (long n = 0; n <= limit; ++n, from = RandomStep(from))
    if (from == to) return n;
  return -1;
}

// The n-th draw (0-based) that a source in state `from` would make, as an integer.
inline int DrawAt(uint32_t from, long n) {
  for (long i = 0; i <= n; ++i) from = RandomStep(from);
  return int((from >> 16) & 0x7FFF);
}

// The state one draw before `state` (214013 is odd, so the step is invertible).
inline uint32_t RandomUnstep(uint32_t state) {
  uint32_t inverse = 1;  // Newton iteration for the inverse of 214013 mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  return (state - 2531011u) * inverse;
}

// Seeds the source so that draw number `n` (0-based) from now yields `value`.
inline void AimDraw(long n, int value) {
  uint32_t state = uint32_t(value) << 16 | 0x1234u;
  for (long i = 0; i <= n; ++i) state = RandomUnstep(state);
  SeedRandom(state);
}
