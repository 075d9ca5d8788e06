// The scene as a host drives it: every program (the Windows scene window, the
// XScreenSaver hack, the Wayland saver, the offscreen tools) reaches these in this order
// instead of the scene's own steps, so the order of random draws and counter steps, and
// with it every picture, is the same in every host. StartSceneProcess is each program's
// first call; StartScene and the set-up are called by the programs' one start
// (host/scene_start.h) alone; the frame steps (DrawSceneFrame, DrawSceneAgain,
// SceneFramePresented, AdvanceSceneFrame) by the frame loop (host/frame_loop.h) alone,
// and by the benchmark and the tests that measure them. One scene per process.
#pragma once
#include <cstdint>

#include "settings/settings.h"

// A GL viewport inside the drawable, in device pixels from its bottom-left corner (GL's
// origin), y growing upwards.
struct SceneViewport {
  int32_t X, Y, Width, Height;
};

// More monitors than this on one drawable draw on the first ones only: the views live in
// a fixed array, never allocated per frame.
constexpr int MaxSceneViewports = 16;

// Where one drawable shows the scene: its size, and the rectangles inside it that each
// show a whole scene (one per monitor, or one over the whole drawable).
struct SceneViews {
  int32_t Width, Height;                   // the drawable, device pixels
  int Count;                               // views in use, 1 .. MaxSceneViewports
  SceneViewport Views[MaxSceneViewports];  // each drawn with the scene's projection
};

// Process start, before anything else: the colour cycle's period factors, the first
// six draws of the random source.
void StartSceneProcess();
// Settings = settings, then BaseColour from its MainColour: the one place BaseColour is
// derived. A MainColour of 255 or above keeps the previous BaseColour (all zero if none
// was ever derived in this process). Any time; the next frame draws with it.
void ApplySceneSettings(const SettingsRecord& settings);
// Where a run's generator starts from.
enum class SeedSource {
  Given,         // a seed given on the command line (SeedScene)
  Clock,         // the calendar seconds mixed with a salt (SeedSceneFromClock)
  ProcessStart,  // no reseed: as StartSceneProcess left it (the offscreen tools without --seed)
};
struct SceneSeed {
  SeedSource Source;
  uint32_t Value;  // Given: the seed; Clock: the salt that keeps two hosts started in one
                   // second apart (a window id, a process id), 0 for the Windows saver's
                   // own reseed; ProcessStart: unused
};
// A run's scene started, after StartSceneProcess and before SetUpScene: the stored
// settings (DefaultSettings where the store has no key), then `given` over them when not
// null (the flags; a MainColour of 255 or above keeps the stored colour), then the seed.
// Called by StartProgramScene (host/scene_start.h), which chooses the seed.
void StartScene(const SettingsRecord& stored, const SettingsRecord* given, SceneSeed seed);
// The generator set to `seed`, as given on a command line.
void SeedScene(uint32_t seed);
// The generator reseeded from the calendar seconds, as the Windows saver does on every
// erase request; `salt` 0 is exactly that reseed, any other salt is mixed into the
// seconds first, so that two hosts started in the same second (two windows) differ.
void SeedSceneFromClock(uint32_t salt);
// Once per GL context, with the context current, after the seeding: projection for the
// drawable size, fixed GL state, the scene's GL objects and its initial state. A height
// of 0 counts as 1.
void SetUpScene(int32_t width, int32_t height);
// The drawable has a new size: viewport and projection. Context current.
void ResizeScene(int32_t width, int32_t height);
// One frame into the current context: the scene advanced, then drawn in every view of
// `views`, then the frame counter's first step. The picture is finished when the host
// shows the buffer. Each view gets its own viewport and its own projection (its aspect);
// where there is more than one view, or the one view is not the whole drawable, the
// whole drawable is cleared black first and each view is drawn inside a scissor box of
// its own, so nothing is left of an older frame around or between them. Leaves the
// viewport of the last view, the scissor test off. A Count of 0 or less draws nothing
// (the state still advances); more than MaxSceneViewports draws the first ones.
void DrawSceneFrame(const SceneViews& views);
// The current state drawn once more in `views` as DrawSceneFrame draws it, nothing
// advanced and no counter step: for a surface after the first that shows the same frame,
// or one that shows it again (exposed, resized, held after the last step).
void DrawSceneAgain(const SceneViews& views);
// As above in the viewport and projection already set; for callers that place them.
void DrawSceneFrame();
void DrawSceneAgain();
// After the frame is shown (the buffer swap): the frame counter's second step. Once per
// frame, whatever the number of surfaces.
void SceneFramePresented();

// For a run with no drawable (the state printer): SetUpScene's initial state alone; and
// what DrawSceneFrame does to the state, without GL, for a step no surface draws (the
// frame loop pairs each with SceneFramePresented as a drawn frame is paired).
void SetUpSceneState();
void AdvanceSceneFrame();
