// Flash safety of a run of frames, measured against WCAG 2.x's general flash and red
// flash thresholds: how often more than a quarter of a 10-degree window (341 x 256 at
// 1024 x 768, scaled to the frame) changes the same way at the same time, in any one
// second (60 frames). Portable: the render tool checks its frames with it, and the
// tests check it on made-up sequences.
//
// Per pixel: a general transition is a move between a peak and a valley of relative
// luminance (sRGB as WCAG converts it) of 0.1 or more, its darker end below 0.8; a red
// transition a move of more than 20 in max(0, (R - G - B) * 320) (linear channels) with
// an end whose R / (R + G + B) is 0.8 or more. The flashing area of a window at a frame
// is its pixels whose latest transition of a kind went one way (up, or down) in the
// last 3 frames (50 ms): concurrent flashes. A window transitions each time that area
// comes to exceed a quarter of it the other way from its last transition (the same way
// again continues that change); two transitions are a flash, an odd one counts as half.
// A run fails when some window shows more than 3 flashes of one kind in a second.
#pragma once
#include <cstdint>
#include <string>

// What the frames showed for one kind of flash.
struct FlashMeasure {
  double MostFlashes;       // the most flashes of a window in one second: what the threshold bounds
  int64_t MostFlashesEnd;   // the frame (from 1) that ends that second; 0 while none flashed
  double MostAtAPixel;      // the most flashes of one pixel in one second, whatever the area
  double LargestArea;       // the largest flashing area of a window: its share (0..1) moving one way at once
  int64_t LargestAreaEnd;   // the frame of it; 0 while none flashed
};

struct FlashReport {
  int64_t Frames;                  // frames added
  int Width, Height;               // the frames' size
  int WindowWidth, WindowHeight;   // the 10-degree window at that size
  FlashMeasure General, Red;
};

// Starts a check of width x height frames (each 1..8192), forgetting any earlier one.
// The window is 341 x 256 scaled by width / 1024 and height / 768, rounded, at least 1.
void BeginFlashCheck(int width, int height);
// The next frame, shown 1/60 s after the one before: width x height RGBA texels (sRGB,
// alpha ignored), rows in either order. No-op without a check begun.
void AddFlashFrame(const uint8_t* rgba);
// What the frames added so far showed (all zero before the first).
FlashReport FlashCheckReport();
// Releases the check's memory.
void EndFlashCheck();

// True when no window shows more than 3 flashes of either kind in one second.
bool FlashCheckPasses(const FlashReport& report);
// The report in two lines, each ending with a newline: the general and the red measure,
// then "passes" or "fails" on the second.
std::string FlashReportText(const FlashReport& report);
