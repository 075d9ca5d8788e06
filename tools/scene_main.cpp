// quillomarent-scene: replays what a saver process does to the scene state and prints
// the whole state, for debugging and for comparing builds bit for bit.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/flags.h"
#include "scene/random.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {
const char Usage[] =
    "usage: quillomarent-scene [--seed N] [--frames N] [--main-colour N] [--change-rate X]\n"
    "  --seed N          reseed the generator with N (0..4294967295), as the window's erase request does\n"
    "  --frames N        advance N frames (default 0)\n"
    "  --main-colour N   MainColour setting (default 215)\n"
    "  --change-rate X   ChangeRate setting (default 5)\n";

int Fail(const char* what, const char* flag) {
  std::fprintf(stderr, "quillomarent-scene: %s %s\n%s", what, flag, Usage);
  return 2;
}

void Print3(const char* name, const float* v) {
  std::printf("%s %.9g %.9g %.9g\n", name, v[0], v[1], v[2]);
}

void PrintState() {
  std::printf("rng %" PRIu32 "\n", RandomState());
  std::printf("frame_counter %" PRId32 "\n", FrameCounter);
  Print3("period_factors", SceneState.PeriodFactors);
  Print3("base_colour", SceneState.BaseColour);
  Print3("cycled_colour", SceneState.CycledColour);
  for (int b = 0; b < BoltCount; ++b) {
    const Bolt& bolt = SceneState.Bolts[b];
    std::printf("bolt %d angles %.9g %.9g %.9g intensity %.9g\n", b, bolt.Angles[0], bolt.Angles[1],
                bolt.Angles[2], bolt.Intensity);
    for (int j = 0; j < BoltPointCount; ++j)
      std::printf("bolt %d point %d %.9g %.9g %.9g\n", b, j, bolt.Points[j][0], bolt.Points[j][1],
                  bolt.Points[j][2]);
  }
  for (int s = 0; s < ForkCount; ++s) {
    const Fork& fork = SceneState.Forks[s];
    std::printf("fork %d attached %.9g anchor %.9g bend %.9g %.9g\n", s, fork.AttachedBolt, fork.Anchor,
                fork.BendY, fork.BendZ);
    for (int p = 0; p < ForkPointCount; ++p)
      std::printf("fork %d jitter %d %.9g %.9g\n", s, p, fork.Jitter[p][0], fork.Jitter[p][1]);
    for (int p = 0; p < ForkPointCount; ++p)
      std::printf("fork %d vertex %d %.9g %.9g %.9g\n", s, p, fork.Vertices[p][0], fork.Vertices[p][1],
                  fork.Vertices[p][2]);
  }
}
}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" line ends on both targets
#endif
  bool seeded = false, colourGiven = false, rateGiven = false;
  int64_t seed = 0, frames = 0, colour = 0;
  double rate = 0;
  for (int i = 1; i < argc; ++i) {
    const char* flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok;
    if (std::strcmp(flag, "--seed") == 0) ok = seeded = ParseInteger(value, 0, UINT32_MAX, &seed);
    else if (std::strcmp(flag, "--frames") == 0) ok = ParseInteger(value, 0, INT32_MAX, &frames);
    else if (std::strcmp(flag, "--main-colour") == 0) ok = colourGiven = ParseInteger(value, INT32_MIN, INT32_MAX, &colour);
    else if (std::strcmp(flag, "--change-rate") == 0) ok = rateGiven = ParseFinite(value, &rate);
    else return Fail("unknown flag", flag);
    if (!ok) return Fail(value ? "bad value for" : "missing value for", flag);
    ++i;
  }

  // As the saver starts: a load that finds no key, then the flags in its place (a
  // MainColour of 255 or above keeps the default's colour).
  SettingsRecord settings = DefaultSettings;
  if (colourGiven) settings.MainColour = int32_t(colour);
  if (rateGiven) settings.ChangeRate = float(rate);
  ApplySceneSettings(DefaultSettings);
  ApplySceneSettings(settings);

  if (seeded) SeedScene(uint32_t(seed));
  SetUpSceneState();
  for (int64_t f = 0; f < frames; ++f) {
    AdvanceSceneFrame();
    SceneFramePresented();
  }
  PrintState();
  return 0;
}
