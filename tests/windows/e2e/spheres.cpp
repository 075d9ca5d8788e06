// quillo-e2e-spheres [--threshold N] IMAGE.ppm WxH+X+Y... (native): for each region of a
// screenshot, where its lit pixels (a channel above N, default 4) lie, one line each:
//   region=WxH+X+Y lit=COUNT centre=CX,CY box=L,T,R,B
// in whole image pixels (the centre rounded); "lit=0" alone when none is lit.
// quillo-e2e-spheres --differ IMAGE.ppm REGION REGION: "differ=N", the pixels of the two
// regions (of one size) that differ by more than 2 in a channel.
// Exit 1 when the image cannot be read, 2 for a usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/lit_pixels.h"

int main(int argc, char** argv) {
  int first = 1, threshold = 4;
  const bool differ = argc > 1 && std::strcmp(argv[1], "--differ") == 0;
  if (differ) {
    if (argc != 5) return std::fprintf(stderr, "usage: quillo-e2e-spheres --differ IMAGE.ppm REGION REGION\n"), 2;
    first = 2;
  } else if (argc > 2 && std::strcmp(argv[1], "--threshold") == 0) {
    char* end = nullptr;
    threshold = int(std::strtol(argv[2], &end, 10));
    if (*argv[2] == '\0' || *end != '\0' || threshold < 0 || threshold > 254) return std::fprintf(stderr, "bad threshold\n"), 2;
    first = 3;
  }
  if (argc - first < 2) return std::fprintf(stderr, "usage: quillo-e2e-spheres [--threshold N] IMAGE.ppm WxH+X+Y...\n"), 2;
  std::ifstream file(argv[first], std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  RgbImage image;
  std::string error;
  if (!file || !ReadPpm(bytes.str(), &image, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[first], file ? error.c_str() : "cannot read");
    return 1;
  }
  if (differ) {
    ImageRegion a, b;
    if (!ParseRegion(argv[3], &a) || !ParseRegion(argv[4], &b)) return std::fprintf(stderr, "bad region\n"), 2;
    const int64_t count = DifferingPixels(image, a, b, 2);
    if (count < 0) return std::fprintf(stderr, "regions of different sizes\n"), 2;
    std::printf("differ=%lld\n", (long long)count);
    return 0;
  }
  for (int i = first + 1; i < argc; ++i) {
    ImageRegion region;
    if (!ParseRegion(argv[i], &region)) return std::fprintf(stderr, "bad region %s\n", argv[i]), 2;
    const LitMeasure lit = MeasureLit(image, region, threshold);
    if (lit.Count == 0) {
      std::printf("region=%s lit=0\n", argv[i]);
      continue;
    }
    // The centre as a pixel index: the pixel whose middle it is nearest.
    std::printf("region=%s lit=%lld centre=%ld,%ld box=%d,%d,%d,%d\n", argv[i], (long long)lit.Count,
                std::lround(lit.CentreX - 0.5), std::lround(lit.CentreY - 0.5), lit.Left, lit.Top, lit.Right,
                lit.Bottom);
  }
  return 0;
}
