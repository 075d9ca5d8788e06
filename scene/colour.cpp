#include "scene/colour.h"

#include <cmath>

#include "settings/settings.h"
#include "scene/random.h"
#include "scene/simulation.h"

namespace {
// The wheel's constants are single-precision values widened to double; 0.02222 is
// not 1/45.
constexpr double Slope45 = 0.02222f;
constexpr double Slope40 = 0.025f;
constexpr double TwoPi = 6.283185307179586;
}  // namespace

void InitPeriodFactors() {
  for (float& factor : SceneState.PeriodFactors) factor = float(0.25 + 0.5 * Random01());
  Random01();  // three draws the program has always discarded
  Random01();
  Random01();
}

void SetBaseColour(int32_t a) {
  float* c = SceneState.BaseColour;  // red, green, blue
  // Rules in order, a later one overwriting: rule 5 from 130 overlaps rule 4, and
  // nothing applies from 255 on.
  if (a < 45) { c[0] = 1.0f; c[1] = float(Slope45 * a); }
  if (a >= 45 && a < 85) { c[1] = 1.0f; c[0] = float(1.0 - Slope40 * (a - 45)); }
  if (a < 85) c[2] = 0.0f;
  if (a >= 85 && a < 135) { c[0] = 0.0f; c[1] = 1.0f; c[2] = float(Slope40 * (a - 85)); }
  if (a >= 130 && a < 175) { c[0] = 0.0f; c[2] = 1.0f; c[1] = float(1.0 - Slope45 * (a - 135)); }
  if (a >= 175 && a < 215) { c[1] = 0.0f; c[2] = 1.0f; c[0] = float(Slope40 * (a - 175)); }
  if (a >= 215 && a < 255) { c[0] = 1.0f; c[1] = 0.0f; c[2] = float(1.0 - Slope40 * (a - 215)); }
}

void CycleColour() {
  const double phase = double(Settings.ChangeRate) * FrameCounter * TwoPi;
  for (int ch = 0; ch < 3; ++ch) {
    // A factor of 0 (the process-start draws have not run) gives no period: the
    // channel stays at its base instead of taking sin(x / 0).
    const double period = double(SceneState.PeriodFactors[ch]) * 10000.0;
    const double wave = period != 0.0 ? std::sin(phase / period) : 0.0;
    SceneState.CycledColour[ch] = float(wave + double(SceneState.BaseColour[ch]));
  }
}
