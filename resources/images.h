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

// The icon's images, by side in pixels, in the order the file holds them.
constexpr int IconImageCount = 5;
extern const int IconSizes[IconImageCount];
// From this side up an image is stored as PNG, the form the platform reads at that size
// from Vista on (an uncompressed 256-pixel image would be 270,376 bytes); below it, as
// a bitmap, which every version reads.
constexpr int PngFromSide = 256;
// An .ico file holding the icon at each of IconSizes: a directory of 6 + 16 x 5 bytes,
// then each image. A bitmap image is a 40-byte header (height twice the side: image and
// mask), 32-bit pixels with straight alpha, bottom-up, and a 1-bit mask set where the
// alpha is 0 (rows of 4-byte multiples); a PNG image is a whole PNG file of 8-bit RGBA,
// straight alpha, with only IHDR, IDAT and IEND chunks, compressed at zlib's level 9.
// A grey sphere with a blue, magenta and navy rim, a red core with a yellow centre over
// a black shadow, white and cyan streaks; transparent (and black) outside the sphere,
// its edge smoothed by 4 x 4 samples a pixel. The same bytes on every build with the
// same zlib.
std::vector<uint8_t> IconFile();
