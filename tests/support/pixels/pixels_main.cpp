// quillo-pixels: the end-to-end scripts' measures of PNG pictures (pixels.h), one
// sub-command per run. REGION is "WxH+X+Y"; it is cut to the picture.
//
//   mean IMAGE [REGION]            each channel's mean: "R G B", 0 to 255
//   min IMAGE [REGION]             each channel's least value: "R G B"
//   lit IMAGE [REGION]             whole percent of pixels brighter than 4 %
//   box IMAGE                      what is drawn (not the top-left pixel's colour):
//                                  "W H X Y"; exit 1 if nothing
//   changed A B [FUZZ_PERCENT]     pixels further apart than FUZZ (2 %)
//   compare A B [SKIP_REGION]      "MEAN FAR": mean channel difference in 255ths (three
//                                  decimals) and pixels more than 10 % apart, outside SKIP
//   strip IMAGE ROW LEFT RIGHT     the colour strip along ROW under a track from LEFT to
//                                  RIGHT: "FIRST LAST ORDERED TRACK_WIDTH"; exit 1 if none
//
// Exit 2 for a usage error or a picture that cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/pixels/pixels.h"

namespace {

constexpr int UsageError = 2;

bool ReadPicture(const char* path, Picture* picture) {
  std::string error;
  if (ReadPngPicture(path, picture, &error)) return true;
  std::fprintf(stderr, "quillo-pixels: %s\n", error.c_str());
  return false;
}

bool ReadInt(const char* text, int32_t* value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < -1000000 || number > 1000000) return false;
  *value = int32_t(number);
  return true;
}

// The region named by `text`, or the whole picture when `text` is null; false (with a
// message) when it is malformed or lies outside.
bool RegionOf(const Picture& picture, const char* text, Region* region) {
  *region = {picture.Width, picture.Height, 0, 0};
  if (text != nullptr && !ParseRegion(text, region)) {
    std::fprintf(stderr, "quillo-pixels: not a region (WxH+X+Y): '%s'\n", text);
    return false;
  }
  if (!ClipRegion(picture, region)) {
    std::fprintf(stderr, "quillo-pixels: the region lies outside the %dx%d picture\n", picture.Width, picture.Height);
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: quillo-pixels mean|min|lit IMAGE [WxH+X+Y] | box IMAGE | changed A B [FUZZ%%] | "
                       "compare A B [SKIP] | strip IMAGE ROW LEFT RIGHT\n");
  return UsageError;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  Picture first;
  if (!ReadPicture(argv[2], &first)) return UsageError;
  Region region;
  if ((verb == "mean" || verb == "min" || verb == "lit") && argc <= 4) {
    if (!RegionOf(first, argc == 4 ? argv[3] : nullptr, &region)) return UsageError;
    if (verb == "lit") return std::printf("%d\n", LitPercent(first, region)), 0;
    const Colour c = verb == "mean" ? MeanColour(first, region) : LeastColour(first, region);
    return std::printf("%d %d %d\n", c.R, c.G, c.B), 0;
  }
  if (verb == "box" && argc == 3) {
    if (!DrawnBox(first, &region)) return 1;
    return std::printf("%d %d %d %d\n", region.Width, region.Height, region.X, region.Y), 0;
  }
  if ((verb == "changed" || verb == "compare") && (argc == 4 || argc == 5)) {
    Picture second;
    if (!ReadPicture(argv[3], &second)) return UsageError;
    if (verb == "changed") {
      const double fuzz = argc == 5 ? std::atof(argv[4]) / 100 : 0.02;
      const int64_t changed = ChangedPixels(first, second, fuzz);
      if (changed < 0) return std::fprintf(stderr, "quillo-pixels: the pictures differ in size\n"), UsageError;
      return std::printf("%lld\n", static_cast<long long>(changed)), 0;
    }
    Region skip = {0, 0, 0, 0};
    if (argc == 5 && !RegionOf(first, argv[4], &skip)) return UsageError;
    const Difference d = CompareOutside(first, second, skip);
    if (!d.Found) return std::fprintf(stderr, "quillo-pixels: the pictures differ in size\n"), UsageError;
    return std::printf("%.3f %lld\n", d.MeanChannel, static_cast<long long>(d.FarPixels)), 0;
  }
  if (verb == "strip" && argc == 6) {
    int32_t row = 0, left = 0, right = 0;
    if (!ReadInt(argv[3], &row) || !ReadInt(argv[4], &left) || !ReadInt(argv[5], &right)) return Usage();
    const StripExtent s = FindStrip(first, row, left, right);
    if (!s.Found) return 1;
    return std::printf("%d %d %d %d\n", s.First, s.Last, s.Ordered ? 1 : 0, s.TrackWidth), 0;
  }
  return Usage();
}
