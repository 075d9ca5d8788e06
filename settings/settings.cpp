/*
 * Holds the process's one settings record and returns bounded copies of two values for drawing,
 * leaving the record itself unchanged.
 */
#include "settings/settings.h"

SettingsRecord Settings = {0, 20.0f, 5.0f, 0};

void UseDefaultSettings() { Settings = DefaultSettings; }

float SceneCoverage(float coverage) {
  if (!(coverage > 0.0f)) return 0.0f;  // NaN fails this test too
  if (coverage < 4.0f) return 4.0f;
  if (coverage > 90.0f) return 90.0f;
  return coverage;
}

int32_t SceneSpawnPoints(int32_t spawnPoints) { return spawnPoints > 50 ? 50 : spawnPoints; }
