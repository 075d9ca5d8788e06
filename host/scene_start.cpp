/*
 * Converts a program's flags and seed into StartScene's arguments, passing null for absent flags,
 * then sets up the scene, drawn or state-only.
 */
#include "host/scene_start.h"

void StartProgramScene(const SceneStart& start) {
  const SettingsRecord flagged = start.Flags != nullptr ? SettingsFromFlags(*start.Flags) : SettingsRecord{};
  StartScene(start.Stored, start.Flags != nullptr ? &flagged : nullptr,
             start.Seeded ? SceneSeed{.Source = SeedSource::Given, .Value = start.Seed} : start.Unseeded);
  if (start.Drawn) SetUpScene(start.Width, start.Height);
  else SetUpSceneState();
}
