// Where the full-screen saver draws its scenes: one per monitor, each a whole sphere
// centred on its monitor, or one over the whole window. No window needed, so the rules
// are tested natively.
#pragma once
#include <cstdint>

#include "scene/scene_session.h"  // SceneViewport, MaxSceneViewports

// A rectangle in device pixels, in virtual-screen coordinates (y grows downwards, may be
// negative left of or above the primary monitor); right and bottom are exclusive.
struct ScreenRect {
  int32_t Left, Top, Right, Bottom;
};

struct SceneLayout {
  bool Whole;      // one scene over the whole window: today's single-monitor frame, no scissor
  int Count;       // viewports in use, 1 .. MaxSceneViewports
  SceneViewport Viewports[MaxSceneViewports];  // Whole: the one viewport (0, 0, width, height)
};

// The layout of a window at `window` (its screen rectangle) over `count` monitors.
// Whole when `perMonitor` is false, or when the monitors, each clipped to the window,
// leave no rectangle, or one that is the whole window (a single monitor, or mirrored
// ones). Otherwise one viewport per distinct clipped monitor rectangle, in the order
// given; a monitor outside the window or a repeat of an earlier one adds none. A
// window of no width or height counts as 0 (the renderer treats a height of 0 as 1).
SceneLayout LayOutScenes(const ScreenRect* monitors, int count, ScreenRect window, bool perMonitor);

// The stored "Monitors" value: absent or unreadable (`read` false) draws a scene per
// monitor, as does any non-zero number; 0 draws one scene over the whole window.
bool PerMonitorFromStored(bool read, uint32_t stored);
