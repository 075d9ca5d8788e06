// The discharge simulation: draw layout and counts, bounds and resets, fork life.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/simulation.h"
#include "support/draws.h"

namespace {

class Simulation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&SceneState, 0, sizeof SceneState);
    FrameCounter = 0;
    SeedRandom(1);
  }
  // Runs `step` and answers how many draws it made.
  template <class F>
  long Draws(F step) {
    uint32_t before = RandomState();
    step();
    return DrawsBetween(before, RandomState());
  }
};

TEST(RandomSource, FirstDrawsFromStateOne) {
  SeedRandom(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478};
  for (int value : expected) EXPECT_EQ(RandomDraw(), value);
  SeedRandom(1);
  EXPECT_EQ(Random01(), 41 / 32768.0);
}

TEST(RandomSource, ReseedFromSecondsTakesOneScaledDraw) {
  // From state 0 the first draw is 38: 38 / 32768 * 10^7 = 11596.68, truncated.
  ReseedFromSeconds(0);
  EXPECT_EQ(RandomState(), 11596u);
  // Any draw gives a state below 10^7, and the same second the same state.
  ReseedFromSeconds(1700000000);
  const uint32_t once = RandomState();
  EXPECT_LT(once, 10000000u);
  ReseedFromSeconds(1700000000);
  EXPECT_EQ(RandomState(), once);
}

TEST(RandomSource, AimDrawHitsTheChosenDraw) {
  AimDraw(3, 6);
  RandomDraw(); RandomDraw(); RandomDraw();
  EXPECT_EQ(RandomDraw(), 6);
}

TEST_F(Simulation, InitBoltsTakesItsDrawsInOrder) {
  SeedRandom(777);
  const uint32_t start = RandomState();
  EXPECT_EQ(Draws(InitBolts), 4300);
  for (int b : {0, 17, 49}) {
    const Bolt& bolt = SceneState.Bolts[b];
    for (int j : {0, 1, 39}) {
      EXPECT_EQ(bolt.Points[j][0], float(4.0 * j * double(0.025f))) << b << " " << j;
      EXPECT_EQ(bolt.Points[j][1], float(0.05 * DrawAt(start, (b * 40 + j) * 2) / 32768.0));
      EXPECT_EQ(bolt.Points[j][2], float(0.05 * DrawAt(start, (b * 40 + j) * 2 + 1) / 32768.0));
    }
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(bolt.Angles[a], float(360.0 * DrawAt(start, 4000 + b * 3 + a) / 32768.0));
    // Two discarded draws come before each intensity.
    EXPECT_EQ(bolt.Intensity, float(DrawAt(start, 4150 + b * 3 + 2) / 32768.0));
  }
}

TEST_F(Simulation, InitForksFreesEverySlotWithItsOwnBends) {
  SeedRandom(99);
  const uint32_t start = RandomState();
  EXPECT_EQ(Draws(InitForks), 60);
  for (int s = 0; s < ForkCount; ++s) {
    EXPECT_EQ(SceneState.Forks[s].AttachedBolt, ForkFree);
    EXPECT_EQ(SceneState.Forks[s].BendY, float(0.5 * DrawAt(start, 2 * s) / 32768.0));
    EXPECT_EQ(SceneState.Forks[s].BendZ, float(0.5 * DrawAt(start, 2 * s + 1) / 32768.0));
  }
}

TEST_F(Simulation, FixedDrawCounts) {
  EXPECT_EQ(Draws(TurnBolts), 150);
  EXPECT_EQ(Draws(DriftIntensity), 50);
  EXPECT_EQ(Draws(DriftForks), 841);
  EXPECT_EQ(Draws(CycleColour), 0);
  SceneState.Forks[3].AttachedBolt = 4;
  SceneState.Forks[3].Anchor = 22;
  EXPECT_EQ(Draws(BuildForkVertices), 0);
}

TEST_F(Simulation, JitterBoltsDrawsOncePerResetOnly) {
  // Offsets at 0 cannot leave +-0.1 in one step of at most 0.05: no reset.
  EXPECT_EQ(Draws(JitterBolts), 6000);
  // Offsets far outside reset on every axis: one extra draw each.
  for (Bolt& bolt : SceneState.Bolts)
    for (auto& point : bolt.Points) point[1] = point[2] = 0.5f;
  EXPECT_EQ(Draws(JitterBolts), 10000);
  for (const Bolt& bolt : SceneState.Bolts)
    for (const auto& point : bolt.Points) {
      EXPECT_GE(point[1], 0.0f);
      EXPECT_LT(point[1], 0.05f);
    }
}

TEST_F(Simulation, OperationsCountDrawsWithSpawns) {
  // InitSceneState from every slot free: 8,201 draws plus one per spawn. Kills need an
  // occupied slot, so with this seed the spawns are the occupied slots.
  for (uint32_t seed : {5u, 12345u, 4000000000u}) {
    SeedRandom(seed);
    long draws = Draws(InitSceneState);
    int occupied = 0;
    for (const Fork& fork : SceneState.Forks) occupied += fork.AttachedBolt != ForkFree;
    EXPECT_EQ(draws, 8201 + occupied) << "seed " << seed;
  }
  // AdvanceScene with every bolt offset at 0 (no resets) and no slot able to spawn
  // (all occupied and nothing killed by this stream): exactly 10,041.
  for (Bolt& bolt : SceneState.Bolts)
    for (auto& point : bolt.Points) point[1] = point[2] = 0.0f;
  for (Fork& fork : SceneState.Forks) fork.AttachedBolt = 1, fork.Anchor = 25;
  SeedRandom(2024);
  long draws = Draws(AdvanceScene);
  int freed = 0;
  for (const Fork& fork : SceneState.Forks) freed += fork.AttachedBolt == ForkFree;
  ASSERT_EQ(freed, 0) << "pick a seed with no kill";
  EXPECT_EQ(draws, 10041);
}

TEST_F(Simulation, InitialStateIsUnjittered) {
  SeedRandom(31337);
  InitSceneState();
  bool belowVisible = false;
  for (const Bolt& bolt : SceneState.Bolts) {
    for (int j = 0; j < BoltPointCount; ++j) {
      EXPECT_EQ(bolt.Points[j][0], float(4.0 * j * double(0.025f)));
      EXPECT_GE(bolt.Points[j][1], 0.0f);
      EXPECT_LT(bolt.Points[j][1], 0.05f);
      EXPECT_GE(bolt.Points[j][2], 0.0f);
      EXPECT_LT(bolt.Points[j][2], 0.05f);
    }
    EXPECT_GE(bolt.Intensity, 0.0f);
    EXPECT_LT(bolt.Intensity, 1.0f);
    belowVisible |= bolt.Intensity < 0.2f;
  }
  EXPECT_TRUE(belowVisible) << "initial intensities are not clamped";
  AdvanceScene();
  for (const Bolt& bolt : SceneState.Bolts) {
    EXPECT_GE(bolt.Intensity, 0.2f);
    EXPECT_LE(bolt.Intensity, 1.0f);
  }
}

TEST_F(Simulation, BoltOffsetBoundIsTestedInDouble) {
  // Draw 16384 makes the step 0.1 * 0.5 - 0.05 = 0 exactly. Point 0 of bolt 0 draws
  // x, then y: aim the y draw.
  struct Case { float y; bool resets; } cases[] = {
      {0.099999994f, false},  // largest float below 0.1 stays
      {0.1f, true},           // 0.1f is 0.100000001 in double: beyond, resets
      {-0.1f, true},          // either side
      {-0.099999994f, false},
  };
  for (const Case& c : cases) {
    SceneState.Bolts[0].Points[0][1] = c.y;
    AimDraw(1, 16384);
    const uint32_t start = RandomState();
    JitterBolts();
    const float y = SceneState.Bolts[0].Points[0][1];
    if (c.resets)
      EXPECT_EQ(y, float(0.05 * DrawAt(start, 2) / 32768.0)) << c.y;
    else
      EXPECT_EQ(y, c.y) << c.y;
  }
}

TEST_F(Simulation, JitteredPointsStayNearTheirPlace) {
  SeedRandom(8);
  InitSceneState();
  for (int frame = 0; frame < 50; ++frame) AdvanceScene();
  for (const Bolt& bolt : SceneState.Bolts)
    for (int j = 0; j < BoltPointCount; ++j) {
      EXPECT_NEAR(bolt.Points[j][0], 0.1 * j, 0.05 + 1e-6);
      EXPECT_LE(std::fabs(bolt.Points[j][1]), 0.1f);
      EXPECT_LE(std::fabs(bolt.Points[j][2]), 0.1f);
    }
}

TEST_F(Simulation, AnglesFallEveryFrameWithoutWrapping) {
  for (Bolt& bolt : SceneState.Bolts) bolt.Angles[0] = 0.05f, bolt.Angles[1] = -359.95f, bolt.Angles[2] = 10;
  SeedRandom(3);
  Bolt before[BoltCount];
  std::memcpy(before, SceneState.Bolts, sizeof before);
  TurnBolts();
  for (int b = 0; b < BoltCount; ++b)
    for (int a = 0; a < 3; ++a) {
      const double fall = double(before[b].Angles[a]) - SceneState.Bolts[b].Angles[a];
      EXPECT_GT(fall, 0.1 - 1e-5);
      EXPECT_LE(fall, 0.2 + 1e-5);
    }
  EXPECT_LT(SceneState.Bolts[0].Angles[0], 0.0f);     // passed 0
  EXPECT_LT(SceneState.Bolts[0].Angles[1], -360.0f);  // passed -360, not wrapped
}

TEST_F(Simulation, IntensityClampsToItsRange) {
  for (Bolt& bolt : SceneState.Bolts) bolt.Intensity = 0.0f;
  DriftIntensity();
  for (const Bolt& bolt : SceneState.Bolts) EXPECT_EQ(bolt.Intensity, 0.2f);
  for (Bolt& bolt : SceneState.Bolts) bolt.Intensity = 1.5f;
  DriftIntensity();
  for (const Bolt& bolt : SceneState.Bolts) EXPECT_EQ(bolt.Intensity, 1.0f);
}

// DriftForks' draws for slot 0: anchor, BendY, BendZ, then dy, dz of entries 1..13.
constexpr long AnchorDraw = 0, BendYDraw = 1, Entry1DyDraw = 3, Entry13DyDraw = 27;

TEST_F(Simulation, ForkDriftBoundsAndResets) {
  struct Case {
    const char* what;
    long draw;
    int value;
    float Fork::*field;  // when null, the jitter entry below
    int entry;
    float before, after;
  } cases[] = {
      {"bend passes 1.6", BendYDraw, 32767, &Fork::BendY, 0, 1.59f, 1.6f},
      {"bend passes -1.6", BendYDraw, 0, &Fork::BendY, 0, -1.59f, -1.6f},
      {"jitter passes -0.1: reset to +0.1", Entry1DyDraw, 0, nullptr, 1, -0.09f, 0.1f},
      {"jitter passes +0.1", Entry1DyDraw, 32767, nullptr, 1, 0.09f, 0.1f},
      {"entry 13 passes -1.8: reset to +1.8", Entry13DyDraw, 0, nullptr, 13, -1.79f, 1.8f},
      {"entry 13 within 1.8 is only drifted", Entry13DyDraw, 0, nullptr, 13, -1.7f, float(-1.7f + (0.0 - 0.025))},
      {"anchor lowered by a draw of 0", AnchorDraw, 0, &Fork::Anchor, 0, 25.0f, 24.0f},
      {"anchor kept by a draw of 1", AnchorDraw, 1, &Fork::Anchor, 0, 25.0f, 25.0f},
      {"anchor at 20 stays", AnchorDraw, 0, &Fork::Anchor, 0, 20.0f, 20.0f},
      {"fresh anchor brought to 30", AnchorDraw, 20000, &Fork::Anchor, 0, 37.5f, 30.0f},
  };
  for (const Case& c : cases) {
    Fork& fork = SceneState.Forks[0];
    fork = Fork{};
    fork.Anchor = 25;
    float& value = c.field ? fork.*c.field : fork.Jitter[c.entry][0];
    value = c.before;
    AimDraw(c.draw, c.value);
    DriftForks();
    EXPECT_EQ(value, c.after) << c.what;
  }
}

TEST_F(Simulation, SlotTwentyNineAndOuterJitterNeverDrift) {
  SeedRandom(4);
  InitSceneState();
  for (Fork& fork : SceneState.Forks) fork.Jitter[0][0] = fork.Jitter[14][1] = 0.07f;
  const Fork last = SceneState.Forks[29];
  for (int frame = 0; frame < 20; ++frame) DriftForks();
  EXPECT_EQ(std::memcmp(&last, &SceneState.Forks[29], sizeof last), 0);
  for (const Fork& fork : SceneState.Forks) {
    EXPECT_EQ(fork.Jitter[0][0], 0.07f);
    EXPECT_EQ(fork.Jitter[0][1], 0.0f);
    EXPECT_EQ(fork.Jitter[14][0], 0.0f);
    EXPECT_EQ(fork.Jitter[14][1], 0.07f);
  }
}

TEST_F(Simulation, SpawnThresholdAndKillBeforeSpawn) {
  // Pair (bolt 0, slot 0) draws the kill test, then the spawn test, then the anchor.
  struct Case { float before; int kill, spawn; float after; } cases[] = {
      {ForkFree, 20000, 6, 0.0f},      // 6/32768 is below 0.0002: spawns bolt 0
      {ForkFree, 20000, 7, ForkFree},  // 7 is not; no later pair of this seed spawns there either
      {9.0f, 3, 0, 0.0f},              // killed and taken again by the same pair
      {9.0f, 20000, 0, 9.0f},          // occupied, not killed: the spawn test finds no room
  };
  for (const Case& c : cases) {
    for (Fork& fork : SceneState.Forks) fork.AttachedBolt = 11.0f;  // occupied, nothing to spawn into
    Fork& slot = SceneState.Forks[0];
    slot.AttachedBolt = c.before;
    slot.Anchor = 21.0f;
    slot.BendY = 0.3f;
    slot.Jitter[5][1] = 0.04f;
    // Aim draws 0 and 1: the second is aimed after the first by searching the free bits.
    uint32_t state = 0;
    for (uint32_t low = 0; low < (1u << 17); ++low) {
      uint32_t first = uint32_t(c.kill) << 16 | (low & 0xFFFFu) | (low >> 16) << 31;
      if (((RandomStep(first) >> 16) & 0x7FFF) == uint32_t(c.spawn)) { state = RandomUnstep(first); break; }
    }
    SeedRandom(state);
    ASSERT_EQ(DrawAt(state, 0), c.kill);
    ASSERT_EQ(DrawAt(state, 1), c.spawn);
    SpawnForks();
    EXPECT_EQ(slot.AttachedBolt, c.after) << c.before << " " << c.kill << " " << c.spawn;
    if (c.after == 0.0f) {
      EXPECT_EQ(slot.Anchor, float(30.0 + 10.0 * DrawAt(state, 2) / 32768.0));
      EXPECT_EQ(slot.BendY, 0.3f);  // spawning sets only the bolt and the anchor
      EXPECT_EQ(slot.Jitter[5][1], 0.04f);
    }
  }
}

TEST_F(Simulation, SlotTwentyNineKeepsItsSpawnAnchor) {
  SceneState.Forks[29].AttachedBolt = 3;
  SceneState.Forks[29].Anchor = 38.5f;
  SceneState.Forks[0].Anchor = 38.5f;
  SeedRandom(6);
  DriftForks();
  EXPECT_EQ(SceneState.Forks[29].Anchor, 38.5f);
  EXPECT_EQ(SceneState.Forks[0].Anchor, 30.0f);
}

TEST_F(Simulation, ForkVerticesFollowTheAttachedBolt) {
  SeedRandom(10);
  InitBolts();
  Fork& fork = SceneState.Forks[3];
  fork.AttachedBolt = 7.9f;  // truncated: bolt 7
  fork.Anchor = 25.7f;       // truncated: point 25
  fork.BendY = 1.2f;
  fork.BendZ = -0.4f;
  for (int p = 1; p < 14; ++p) fork.Jitter[p][0] = 0.01f * p, fork.Jitter[p][1] = -0.02f;
  Fork& free = SceneState.Forks[4];
  free.AttachedBolt = ForkFree;
  for (auto& v : free.Vertices) v[0] = 9.0f, v[1] = 8.0f, v[2] = 7.0f;
  BuildForkVertices();

  const float* start = SceneState.Bolts[7].Points[25];
  EXPECT_EQ(std::memcmp(fork.Vertices[0], start, 3 * sizeof(float)), 0);
  const double x0 = start[0], y0 = start[1], z0 = start[2], length = 5.0 - (1.0 + x0);
  for (int p = 0; p < ForkPointCount; ++p) {
    // Even steps to the shell at x = 4; a parabola that would reach the bends at p = 15.
    EXPECT_NEAR(fork.Vertices[p][0], x0 + p * length / 15, 1e-5);
    EXPECT_NEAR(fork.Vertices[p][1], y0 + 1.2 * p * p / 225 + 0.01 * p * (p > 0 && p < 14), 1e-5);
    EXPECT_NEAR(fork.Vertices[p][2], z0 - 0.4 * p * p / 225 - 0.02 * (p > 0 && p < 14), 1e-5);
  }
  // Exactly: (p^2 BendY) * 1/225 (single), plus dy, plus y0; z adds z0 before dz.
  EXPECT_EQ(fork.Vertices[9][1], float(81.0 * 1.2f * double(0.0044444446f) + double(0.09f) + y0));
  EXPECT_EQ(fork.Vertices[9][2], float(81.0 * -0.4f * double(0.0044444446f) + z0 + double(-0.02f)));
  for (const auto& v : free.Vertices) {
    EXPECT_EQ(v[0], 9.0f);
    EXPECT_EQ(v[2], 7.0f);
  }
}

}  // namespace
