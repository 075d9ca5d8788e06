// An offscreen OpenGL context for the native tools, tests and benchmarks: Mesa's
// off-screen interface, RGBA 8 bits a channel and a 16-bit depth buffer like the
// saver's pixel format, no display needed. One context at a time per process.
#pragma once
#include <cstdint>
#include <string>

// Makes a width x height context current (both 1..8192). False, with the reason in
// *error, when Mesa cannot make one; any earlier context is destroyed first.
bool CreateOffscreen(int width, int height, std::string* error);
// Releases the current offscreen context, if any.
void DestroyOffscreen();
// Ends a frame where a window would swap buffers: hands the frame's drawing to the
// rasteriser and waits until at most two frames are still being drawn, so memory stays
// flat however long the run (Mesa queues unflushed frames without bound). Without GL
// sync objects it waits for this frame. No-op without a context.
void EndOffscreenFrame();
// Waits for drawing to finish and answers the picture: width x height RGBA texels,
// bottom row first (GL window coordinates); valid until the next Create/Destroy.
const uint8_t* FinishOffscreen();
int OffscreenWidth();
int OffscreenHeight();
