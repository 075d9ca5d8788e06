// PNG output for the native tools.
#pragma once
#include <cstdint>
#include <string>

// Writes width x height RGBA texels, bottom row first, as an 8-bit RGB PNG at `path`
// (alpha dropped: the screen shows none). The file is written under a temporary name
// beside `path` and renamed into place, so a failure leaves no partial file and an
// existing `path` untouched. False, with the reason in *error, on any failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp,
              std::string* error);
