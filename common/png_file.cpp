/*
 * Encodes a bottom-up RGBA picture as an RGB PNG. WritePng has RgbTopDown flip the rows and drop
 * alpha, then compresses the result into memory. Only finished bytes reach WriteWholeFile, so a
 * failed encoding touches no file.
 */
#include "common/png_file.h"

#include <png.h>

#include <cstring>

#include "common/escape_controls.h"
#include "common/whole_file.h"

std::vector<uint8_t> RgbTopDown(int width, int height, const uint8_t* rgbaBottomUp) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    // With height 3, output row 0 reads source row 2, and row 2 reads row 0.
    const uint8_t* from = rgbaBottomUp + size_t(height - 1 - y) * size_t(width) * 4;
    uint8_t* to = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
  }
  return rgb;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp,
              std::string* error) {
  const std::vector<uint8_t> rgb = RgbTopDown(width, height, rgbaBottomUp);
  // Encoded in memory and written by WriteWholeFile: libpng's own file output reports a
  // failed write as "Write Error", without the file or the reason.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> encoded;
  // A libpng macro, hence no `&` on its arguments: it encodes without a buffer just to learn the
  // size. Row stride 0 means tightly packed rows.
  bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
  if (ok) {
    encoded.resize(size);
    // `size` goes in as the buffer's capacity and comes back as the bytes written, so it is the
    // length to save.
    ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  }
  if (!ok) {
    *error = "cannot write " + EscapeControls(path) + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return WriteWholeFile(path, encoded.data(), size, error);
}
