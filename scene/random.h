// The process's one random source: a 32-bit linear congruential generator whose draws
// are bits 16..30 of the new state. Every random number of the scene comes from here,
// so the order of draws is part of the program's behaviour.
#pragma once
#include <cstdint>

// One draw: state = state * 214013 + 2531011 (mod 2^32); yields bits 16..30, 0..32767.
int RandomDraw();
// One draw divided by 32768: a value in [0, 1), exact in double.
double Random01();
// Sets the generator state; the state before any seed is 1.
void SeedRandom(uint32_t state);
// The scene window's reseed from the calendar time in whole seconds: the state set to
// `seconds`, then to one draw from it scaled to a whole number below 10000000. Two
// reseeds within one second therefore leave the same state.
void ReseedFromSeconds(uint32_t seconds);
// The generator state, for printing and for counting draws in tests.
uint32_t RandomState();
// The state that `state` reaches after one draw (pure; no effect on the source).
uint32_t RandomStep(uint32_t state);
