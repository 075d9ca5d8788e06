// The moving parts of the scene: 50 jagged bolts from the core toward the shell and
// 30 fork slots of short curved side branches. Initialised once per scene window,
// advanced once per frame; fixed-size, no allocation, no platform calls, cannot fail.
#pragma once
#include <cstdint>

constexpr float CoreRadius = 1.0f;
constexpr float ShellRadius = 5.0f;
constexpr float ForkFree = 100.0f;  // AttachedBolt of a free slot

constexpr int BoltCount = 50;
constexpr int BoltPointCount = 40;
constexpr int ForkCount = 30;
constexpr int ForkPointCount = 15;

struct Bolt {
  float Points[BoltPointCount][3];  // x, y, z in the bolt's frame; point j near x = 0.1 j
  float Angles[3];                  // degrees about x, y, z; never wrapped
  float Intensity;                  // alpha; [0.2, 1.0] after every AdvanceScene
};

struct Fork {
  float AttachedBolt;                // ForkFree, or the bolt index (truncated when used)
  float Anchor;                      // bolt point index (truncated); 20..39 when used
  float BendY;                       // y reached by the parabola one step past the end
  float BendZ;                       // the same in z
  float Jitter[ForkPointCount][2];   // per-vertex dy, dz; entries 0 and 14 stay 0
  float Vertices[ForkPointCount][3]; // polyline in the bolt frame; kept while free
};

struct SceneStateRecord {
  Bolt Bolts[BoltCount];
  Fork Forks[ForkCount];
  float PeriodFactors[3];  // colour cycle period scale per channel, [0.25, 0.75)
  float BaseColour[3];     // hue-wheel colour of MainColour; not limited to [0, 1]
  float CycledColour[3];   // BaseColour plus one sine per channel; the patch colour
};

// All zero at process start; one instance per process.
extern SceneStateRecord SceneState;
// Advanced by 1 after each frame is drawn and by 1 after it is shown (the scene
// session's DrawSceneFrame and SceneFramePresented); read only by CycleColour.
extern int32_t FrameCounter;
// FrameCounter + 1, wrapping from 2^31 - 1 to -2^31 (weeks of frames) instead of
// overflowing.
void AdvanceFrameCounter();

// InitBolts, InitForks, SpawnForks, DriftForks, BuildForkVertices: 8,201 draws plus
// one per spawn. Needs no GL context.
void InitSceneState();
// JitterBolts, TurnBolts, DriftIntensity, SpawnForks, DriftForks, BuildForkVertices,
// CycleColour: 10,041 draws plus one per bolt reset and one per spawn.
void AdvanceScene();

// The steps themselves, in the order the two operations run them; exposed so tests
// can drive one step from a chosen generator state.
void InitBolts();
void InitForks();
void JitterBolts();
void TurnBolts();
void DriftIntensity();
void SpawnForks();
void DriftForks();
void BuildForkVertices();
