#include "common/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string Reason(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp,
              std::string* error) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = rgbaBottomUp + size_t(height - 1 - y) * size_t(width) * 4;
    uint8_t* to = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
  }

  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *error = Reason("cannot write", path, errno);
    return false;
  }
  // mkstemp makes the file private; give it the mode a plain create would.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    *error = Reason("cannot write", path, errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  if (!ok) *error = "cannot write " + path + ": " + image.message;
  png_image_free(&image);
  if (ok && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
    *error = Reason("cannot write", path, errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    *error = Reason("cannot write", path, errno);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Reason("cannot write", path, errno);
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}
