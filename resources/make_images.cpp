// make_images STRIP.bmp ICON.ico: writes the colour strip and the icon that the
// resource script includes. Runs on the build machine.
#include <cstdio>
#include <vector>

#include "resources/images.h"

namespace {
bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_images STRIP.bmp ICON.ico\n");
    return 2;
  }
  if (!WriteFile(argv[1], ColourStripFile()) || !WriteFile(argv[2], IconFile())) {
    std::perror("make_images");
    return 1;
  }
  return 0;
}
