// The colour of the shell glow patches: MainColour through a hue wheel to BaseColour,
// then per frame a sine per channel, each with its own period, to CycledColour.
#pragma once
#include <cstdint>

// Six draws (three factors, three discarded); once per process, before any other draw.
void InitPeriodFactors();
// Hue wheel for any integer; 255 and above leave BaseColour unchanged. Rule 5 starts
// at 130, so green exceeds 1 for 130..134; blue reaches 1.1 at 129.
void SetBaseColour(int32_t a);
// CycledColour = BaseColour + sin(ChangeRate * FrameCounter * 2pi / (factor * 10000));
// no draws, no clamping.
void CycleColour();
