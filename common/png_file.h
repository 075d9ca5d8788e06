// PNG output for the native tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// width x height RGBA texels, bottom row first (as GL gives them), as RGB rows top row
// first, alpha dropped: the screen shows none.
std::vector<uint8_t> RgbTopDown(int width, int height, const uint8_t* rgbaBottomUp);

// Writes width x height RGBA texels, bottom row first, as an 8-bit RGB PNG at `path`,
// whole or not at all (WriteWholeFile). False, with the reason in *error, on any
// failure; a write error names `path` and the system's reason.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp,
              std::string* error);
