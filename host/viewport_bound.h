// Where a scene may be drawn in a drawable of any size: GL clamps a viewport to
// GL_MAX_VIEWPORT_DIMS at its origin, and some drivers fail on drawing past it, so a
// drawable larger than that gets the largest viewport allowed, centred.
#pragma once
#include <cstdint>

#include "host/monitor_layout.h"  // SceneViewport: a viewport from the drawable's bottom-left corner

// The whole drawable of width x height when it fits within maxWidth x maxHeight; along
// each side that is longer, the maximum, centred (the odd pixel of an odd spare goes to
// the right or top). A negative size counts as 0; a maximum below 1 (none reported)
// bounds nothing.
SceneViewport BoundViewport(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);
