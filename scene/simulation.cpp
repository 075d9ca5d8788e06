#include "scene/simulation.h"

#include <cmath>

#include "scene/colour.h"
#include "scene/random.h"

SceneStateRecord SceneState;
int32_t FrameCounter = 0;

namespace {
// Single-precision constants widened to double, as the formulas use them.
constexpr double PointStep = 0.025f;     // 0.02500000037252903
constexpr double ForkStep = 0.06666667f; // 1/15 in single
constexpr double ForkBend = 0.0044444446f; // 1/225 in single
constexpr double BoltLength = double(ShellRadius) - double(CoreRadius);

inline double r() { return Random01(); }

// y or z of a bolt point: a step of at most 0.05; beyond +-0.1 it restarts in [0, 0.05)
// with one extra draw.
float WanderOffset(float v) {
  double moved = double(v) + (0.1 * r() - 0.05);
  if (std::fabs(moved) > 0.1) moved = 0.05 * r();
  return float(moved);
}

// Fork jitter: beyond +-bound the value restarts at +bound, whichever side it crossed.
float DriftJitter(float v, double bound) {
  double moved = double(v) + (0.05 * r() - 0.025);
  if (std::fabs(moved) > bound) moved = bound;
  return float(moved);
}

float DriftBend(float v) {
  double moved = double(v) + (0.05 * r() - 0.025);
  if (moved > 1.6) moved = 1.6;
  if (moved < -1.6) moved = -1.6;
  return float(moved);
}
}  // namespace

void InitBolts() {
  for (Bolt& bolt : SceneState.Bolts) {
    for (int j = 0; j < BoltPointCount; ++j) {
      bolt.Points[j][0] = float(BoltLength * j * PointStep);
      bolt.Points[j][1] = float(0.05 * r());
      bolt.Points[j][2] = float(0.05 * r());
    }
  }
  for (Bolt& bolt : SceneState.Bolts)
    for (float& angle : bolt.Angles) angle = float(360.0 * r());
  for (Bolt& bolt : SceneState.Bolts) {
    r();  // two draws the scene has always discarded here
    r();
    bolt.Intensity = float(r());
  }
}

void InitForks() {
  for (Fork& fork : SceneState.Forks) {
    fork.AttachedBolt = ForkFree;
    fork.BendY = float(0.5 * r());
    fork.BendZ = float(0.5 * r());
  }
}

void JitterBolts() {
  for (Bolt& bolt : SceneState.Bolts) {
    for (int j = 0; j < BoltPointCount; ++j) {
      bolt.Points[j][0] = float((0.1 * r() - 0.05) + BoltLength * j * PointStep);
      bolt.Points[j][1] = WanderOffset(bolt.Points[j][1]);
      bolt.Points[j][2] = WanderOffset(bolt.Points[j][2]);
    }
  }
}

void TurnBolts() {
  for (Bolt& bolt : SceneState.Bolts)
    for (float& angle : bolt.Angles) angle = float(double(angle) + (0.1 * r() - 0.2));
}

void DriftIntensity() {
  for (Bolt& bolt : SceneState.Bolts) {
    double v = double(bolt.Intensity) + (0.05 * r() - 0.025);
    if (v < 0.2) v = 0.2;
    if (v > 1.0) v = 1.0;
    bolt.Intensity = float(v);
  }
}

void SpawnForks() {
  for (int b = 0; b < BoltCount; ++b) {
    for (Fork& fork : SceneState.Forks) {
      // Both tests always draw, and the kill comes first, so one pair can free a slot
      // and take it again.
      if (r() < 0.0002 && fork.AttachedBolt != ForkFree) fork.AttachedBolt = ForkFree;
      if (r() < 0.0002 && fork.AttachedBolt == ForkFree) {
        fork.AttachedBolt = float(b);
        fork.Anchor = float(30.0 + 10.0 * r());
      }
    }
  }
}

void DriftForks() {
  // Slot 29 never drifts: it keeps its initial bends, zero jitter and spawn anchor.
  for (int s = 0; s < ForkCount - 1; ++s) {
    Fork& fork = SceneState.Forks[s];
    double anchor = double(fork.Anchor) + std::trunc(2.0 * r() - 1.0);
    if (anchor > 30.0) anchor = 30.0;
    if (anchor < 20.0) anchor = 20.0;
    fork.Anchor = float(anchor);
    fork.BendY = DriftBend(fork.BendY);
    fork.BendZ = DriftBend(fork.BendZ);
    for (int p = 1; p <= 12; ++p) {
      fork.Jitter[p][0] = DriftJitter(fork.Jitter[p][0], 0.1);
      fork.Jitter[p][1] = DriftJitter(fork.Jitter[p][1], 0.1);
    }
    fork.Jitter[13][0] = DriftJitter(fork.Jitter[13][0], 1.8);
    fork.Jitter[13][1] = DriftJitter(fork.Jitter[13][1], 1.8);
  }
}

void BuildForkVertices() {
  for (Fork& fork : SceneState.Forks) {
    if (fork.AttachedBolt == ForkFree) continue;
    const float* start = SceneState.Bolts[int(fork.AttachedBolt)].Points[int(fork.Anchor)];
    const double x0 = start[0], y0 = start[1], z0 = start[2];
    const double length = double(ShellRadius) - (double(CoreRadius) + x0);
    for (int p = 0; p < ForkPointCount; ++p) {
      const double dy = fork.Jitter[p][0], dz = fork.Jitter[p][1];
      const double pp = double(p) * p;
      fork.Vertices[p][0] = float(p * length * ForkStep + x0);
      fork.Vertices[p][1] = float(pp * fork.BendY * ForkBend + dy + y0);
      fork.Vertices[p][2] = float(pp * fork.BendZ * ForkBend + z0 + dz);
    }
  }
}

void AdvanceFrameCounter() { FrameCounter = int32_t(uint32_t(FrameCounter) + 1u); }

void InitSceneState() {
  InitBolts();
  InitForks();
  SpawnForks();
  DriftForks();
  BuildForkVertices();
}

void AdvanceScene() {
  JitterBolts();
  TurnBolts();
  DriftIntensity();
  SpawnForks();
  DriftForks();
  BuildForkVertices();
  CycleColour();
}
