// The scene session: the whole sequence a host runs, in host order. Nothing outside it
// calls the scene's steps directly.
#pragma once
#include <cstdint>

#include "settings/settings.h"

// Process start: the period factors (the first six draws), before anything else.
void StartSceneProcess();
// Settings = settings, then BaseColour from MainColour (255 and above keep the previous).
void ApplySceneSettings(const SettingsRecord& settings);
// The generator set to `seed`.
void SeedScene(uint32_t seed);
// The reseed from the calendar seconds; a non-zero salt is mixed into the seconds.
void SeedSceneFromClock(uint32_t salt);
// Once per GL context, context current: projection, fixed GL state, scene state, GL objects.
void SetUpScene(int32_t width, int32_t height);
// A new drawable size: viewport and projection.
void ResizeScene(int32_t width, int32_t height);
// One frame: advance the scene, then draw it.
void DrawSceneFrame();
// The current state drawn once more, nothing advanced.
void DrawSceneAgain();
// After the frame is shown: the frame counter, once per frame whatever the surfaces.
void SceneFramePresented();
