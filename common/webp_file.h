// Animated WebP output for the render tool: lossy frames through libwebp's animation
// encoder, held in memory until the whole file is written. One animation at a time.
#pragma once
#include <cstdint>
#include <string>

// Starts an animation of width x height (1..8192) at lossy `quality` (0..100), played
// in a loop without end. Any unfinished one is discarded first. False, with the
// reason in *error, when the encoder cannot start.
bool BeginWebp(int width, int height, int quality, std::string* error);
// Adds a frame of RGBA texels, bottom row first (alpha dropped), shown from `startMs`
// (milliseconds from the start, above the last frame's). False, with the reason in
// *error, when it cannot be encoded.
bool AddWebpFrame(const uint8_t* rgbaBottomUp, int startMs, std::string* error);
// Ends the last frame at `endMs`, writes the animation at `path` whole or not at all
// (WriteWholeFile) and releases the encoder. False, with the reason in *error (a write
// error names `path` and the system's reason).
bool FinishWebp(const std::string& path, int endMs, std::string* error);
// Releases an unfinished animation, if any.
void DiscardWebp();
