// The frame rate that --fps shows in the bottom-left corner, drawn with GL over the
// finished frame in a 5 x 7 pixel font of its own (no X fonts, no allocation).
#pragma once

// Counts one drawn frame at `seconds` (a monotonic clock); the shown rate is refreshed
// once a second from the frames counted since the last refresh.
void CountFpsFrame(double seconds);
// Draws "FPS: N.N" over the frame in a viewport of width x height, with every piece of
// GL state it changes (matrices, enables, colour) restored afterwards, GL_MODELVIEW
// selected. Draws "FPS: -" until the first second has passed.
void DrawFpsOverlay(int width, int height);
