// The two pictures among the executable's resources, made by code at build time: the
// colour strip shown under the MainColour slider (bitmap 113) and the icon (group 109).
#pragma once
#include <cstdint>
#include <vector>

// A .bmp file: 14-byte file header, 40-byte BITMAPINFOHEADER, then 256 x 16 pixels of
// 24 bits, rows bottom-up, no colour table, 2952 pixels per metre; 12,342 bytes, of
// which the resource compiler keeps the last 12,328. All rows are alike; column x is
// a full-saturation, full-brightness hue of about x * 360 / 256 degrees: red at 0,
// yellow 43, green 85, cyan 128, blue 171, magenta 213, and (255, 0, 15) at 255.
std::vector<uint8_t> ColourStripFile();

// An .ico file holding one 32 x 32 image in the standard 16 colours with a 1-bit mask
// (744 bytes after the 22-byte directory): a grey sphere with a blue, magenta and navy
// rim, a red core with a yellow centre over a black shadow, white and cyan streaks;
// transparent outside the sphere.
std::vector<uint8_t> IconFile();
