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
// The overlay's font, for reading a shown rate back from a picture: the 5 x 7 rows of
// `letter` top to bottom, bit 4 the leftmost pixel; null for a letter it draws blank (' ').
// DrawFpsOverlay puts character i's pixel (column, row) at x = margin + i * 6 * scale +
// column * scale, y = margin + (6 - row) * scale from the viewport's bottom-left, each
// scale x scale pixels, margin = 4 * scale, scale = FpsOverlayScale(height).
const unsigned char* FpsGlyphRows(char letter);
// The overlay's pixel scale in a viewport `height` pixels high: 3 from 1000, 2 from 480, else 1.
int FpsOverlayScale(int height);
