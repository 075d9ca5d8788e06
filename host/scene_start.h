// The one start of every program's scene: the Windows scene window, both Linux hosts and
// the offscreen tools hand it their stored settings, their flags and their seed, and it
// applies the merge and the seed rule, then starts and sets up the scene. No other file
// applies either rule. Portable.
#pragma once
#include <cstdint>

#include "common/flags.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

struct SceneStart {
  SettingsRecord Stored;                 // the stored settings: the registry's on Windows, an
                                         // empty store's (DefaultSettings) where nothing is stored
  const SettingFlags* Flags = nullptr;   // the four settings as the program's flags give them,
                                         // every layer of flags already read into it (a settings
                                         // file's under the command line's); null: none (Windows)
  bool Seeded = false;                   // --seed given
  uint32_t Seed = 0;                     // --seed S
  SceneSeed Unseeded = {.Source = SeedSource::ProcessStart, .Value = 0};
                                         // the seed without --seed: the clock with the host's
                                         // salt, or ProcessStart (the offscreen tools)
  bool Drawn = false;                    // a GL context is current: the scene set up for the
                                         // drawable; false: its state alone (the state printer)
  int32_t Width = 0, Height = 0;         // with Drawn: the drawable, device pixels
};

// StartScene with the stored settings, then the flags over them (all four: the flags'
// defaults are an empty store's; a MainColour of 255 or above keeps the stored colour),
// then the seed: Seed when Seeded, else Unseeded. Then SetUpScene(Width, Height), or
// SetUpSceneState when not Drawn. After StartSceneProcess; once per run.
void StartProgramScene(const SceneStart& start);
