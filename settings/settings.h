// The four user settings, one record per process, and the bounds the scene needs.
#pragma once
#include <cstdint>

struct SettingsRecord {
  int32_t MainColour;   // hue-wheel position; the dialog gives 0..255
  float Coverage;       // half-size in degrees of each shell glow patch; dialog 4..44
  float ChangeRate;     // colour-cycling rate; dialog 0..10
  int32_t SpawnPoints;  // bolts 1..SpawnPoints-1 are drawn; dialog 3..33
};

// Held before any load: 0, 20.0, 5.0, 0.
extern SettingsRecord Settings;

// Defaults when the store has no key.
constexpr int32_t DefaultMainColour = 215;
constexpr float DefaultCoverage = 24.0f;
constexpr float DefaultChangeRate = 5.0f;
constexpr int32_t DefaultSpawnPoints = 15;
constexpr SettingsRecord DefaultSettings = {DefaultMainColour, DefaultCoverage, DefaultChangeRate,
                                            DefaultSpawnPoints};

// The settings a load that finds no key leaves: Settings = DefaultSettings.
void UseDefaultSettings();

// The patch loop needs a step of at least 1 degree and polar indices from 0: a
// Coverage above 0 and below 4 draws as 4, above 90 as 90; 0, negatives and NaN draw
// no patch (0). Values the dialog gives (4..44) pass unchanged.
float SceneCoverage(float coverage);
// The bolt arrays hold 50 bolts: SpawnPoints above 50 draws as 50; others unchanged
// (0, 1 and negatives already draw no bolt).
int32_t SceneSpawnPoints(int32_t spawnPoints);
