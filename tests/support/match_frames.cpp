// quillo-match-frames: which frame of a seeded run each picture shows, for the
// end-to-end measures of steps a second (frames between two timed pictures over the
// seconds between them). Renders frames 1..N of the seed offscreen exactly as
// quillomarent-render does (the default settings, the frame loop unpaced: frame N is
// step N) and compares each with every picture.
//
//   quillo-match-frames --seed S --width W --height H --frames N PICTURE.png...
//
// Prints one line per picture, in the order given: "PICTURE FRAME DIFFERENCE", the
// best-matching frame (1..N) and its mean absolute channel difference (0..255, three
// decimals). A picture of another size than W x H gets frame 0 and difference 255.
// Exit 0, 2 for a usage error or a picture that cannot be read, 1 when drawing fails.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/offscreen.h"
#include "host/frame_loop.h"
#include "host/scene_start.h"
#include "scene/scene_session.h"
#include "settings/settings.h"
#include "tests/support/pixels/pixels.h"

namespace {
struct MatchModule {
  int32_t Width = 0, Height = 0;
  int64_t Frames = 0;
  int64_t Shown = 0;                  // the last frame compared
  std::vector<Picture> Pictures;      // as given
  std::vector<int64_t> BestFrame;     // per picture; 0 until one matched
  std::vector<double> BestDifference; // per picture
  Picture Frame;                      // the frame just drawn, top row first
};
MatchModule Match;

int Usage(const char* why) {
  std::fprintf(stderr,
               "quillo-match-frames: %s\nusage: quillo-match-frames --seed S --width W --height H --frames N "
               "PICTURE.png...\n",
               why);
  return 2;
}

bool ReadNumber(const char* text, int64_t least, int64_t most, int64_t* value) {
  char* end = nullptr;
  const long long number = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || number < least || number > most) return false;
  *value = number;
  return true;
}

int64_t NoClock(void*) { return 0; }
bool Poll(void*, int* code) {
  *code = 0;
  return Match.Shown < Match.Frames;
}
int OneSurface(void*) { return 1; }
LoopSurface Surface(void*, int) {
  return LoopSurface{.Ready = true, .Waiting = false, .WaitingSince = 0, .ShownStep = Match.Shown};
}
bool Current(void*, int, SceneViews* views) {
  *views = SceneViews{Match.Width, Match.Height, 1, {{0, 0, Match.Width, Match.Height}}};
  return true;
}

// GL's rows run bottom to top, the pictures' top to bottom.
bool Present(void*, int, int64_t frame, int64_t) {
  Match.Shown = frame;
  EndOffscreenFrame();
  const uint8_t* rgba = FinishOffscreen();
  Picture& f = Match.Frame;
  for (int32_t y = 0; y < f.Height; ++y)
    for (int32_t x = 0; x < f.Width; ++x)
      std::memcpy(&f.Rgb[(size_t(y) * size_t(f.Width) + size_t(x)) * 3],
                  &rgba[(size_t(f.Height - 1 - y) * size_t(f.Width) + size_t(x)) * 4], 3);
  const Region none = {0, 0, 0, 0};
  for (size_t i = 0; i < Match.Pictures.size(); ++i) {
    const Difference d = CompareOutside(f, Match.Pictures[i], none);
    if (!d.Found || (Match.BestFrame[i] != 0 && d.MeanChannel >= Match.BestDifference[i])) continue;
    Match.BestFrame[i] = frame;
    Match.BestDifference[i] = d.MeanChannel;
  }
  return true;
}
void NoWait(void*, int64_t) {}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  int64_t seed = -1, width = 0, height = 0, frames = 0;
  int first = argc;
  for (int i = 1; i < argc; i += 2) {
    const char* name = argv[i];
    if (std::strncmp(name, "--", 2) != 0) {
      first = i;
      break;
    }
    if (i + 1 >= argc) return Usage("a flag without its value");
    const char* value = argv[i + 1];
    bool ok = false;
    if (std::strcmp(name, "--seed") == 0) ok = ReadNumber(value, 0, UINT32_MAX, &seed);
    else if (std::strcmp(name, "--width") == 0) ok = ReadNumber(value, 1, 8192, &width);
    else if (std::strcmp(name, "--height") == 0) ok = ReadNumber(value, 1, 8192, &height);
    else if (std::strcmp(name, "--frames") == 0) ok = ReadNumber(value, 1, 1000000, &frames);
    else return Usage((std::string("unknown flag ") + name).c_str());
    if (!ok) return Usage((std::string("bad value for ") + name + ": '" + value + "'").c_str());
  }
  if (seed < 0 || width == 0 || height == 0 || frames == 0) return Usage("--seed, --width, --height and --frames are needed");
  if (first >= argc) return Usage("no picture given");
  for (int i = first; i < argc; ++i) {
    Picture p;
    std::string error;
    if (!ReadPngPicture(argv[i], &p, &error)) return Usage(error.c_str());
    Match.Pictures.push_back(p);
  }
  Match.Width = int32_t(width);
  Match.Height = int32_t(height);
  Match.Frames = frames;
  Match.Frame.Width = Match.Width;
  Match.Frame.Height = Match.Height;
  Match.Frame.Rgb.resize(size_t(width) * size_t(height) * 3);
  Match.BestFrame.assign(Match.Pictures.size(), 0);
  Match.BestDifference.assign(Match.Pictures.size(), 255.0);

  std::string error;
  if (!CreateOffscreen(int(width), int(height), &error)) {
    std::fprintf(stderr, "quillo-match-frames: %s\n", error.c_str());
    return 1;
  }
  StartProgramScene({.Stored = DefaultSettings, .Seeded = true, .Seed = uint32_t(seed), .Drawn = true,
                     .Width = Match.Width, .Height = Match.Height});
  const FrameTarget target = {.Now = NoClock, .Poll = Poll, .SurfaceCount = OneSurface, .Surface = Surface,
                              .MakeCurrent = Current, .Present = Present, .Wait = NoWait};
  RunFrameLoop(target, {.Steps = frames, .Unpaced = true});
  DestroyOffscreen();
  for (size_t i = 0; i < Match.Pictures.size(); ++i)
    std::printf("%s %" PRId64 " %.3f\n", argv[first + int(i)], Match.BestFrame[i], Match.BestDifference[i]);
  return 0;
}
