// quillomarent-scene: replays what a saver process does to the scene state and prints
// the whole state, for debugging and for comparing builds bit for bit.
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/flags.h"
#include "host/frame_loop.h"
#include "host/scene_start.h"
#include "scene/random.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"

namespace {
// The command line, filled from the tables below.
struct Options {
  uint32_t Seed;        // --seed S
  bool Seeded;          // --seed given: the generator reseeded before set-up
  int64_t Frames;       // --frames: how many to advance
  SettingFlags Scene;   // the four settings, empty-store defaults unless given
  InfoRequest Info;     // --help, --version
};

const FlagRow ReplayFlags[] = {
    SeedFlag("reseed the generator with S, as the window's erase request does", "", offsetof(Options, Seed),
             offsetof(Options, Seeded)),
    FramesFlag(0, "0 to 2147483647", 0, nullptr, "frames to advance", offsetof(Options, Frames)),
    {},
};
const FlagTables SceneToolTables = {ReplayFlags, {SceneFlags, offsetof(Options, Scene)},
                                    {InfoFlags, offsetof(Options, Info)}};

std::string Help() {
  return "usage: quillomarent-scene " + FlagSynopsis(SceneToolTables) + "\n" + FlagHelpLines(SceneToolTables);
}

int Refuse(const std::string& what) {
  std::fprintf(stderr, "%s\n", RefusalLine("quillomarent-scene", what).c_str());
  return 2;
}

int64_t NoClock(void*) { return 0; }
bool GoOn(void*, int*) { return true; }
int NoSurface(void*) { return 0; }

// Nine significant digits are enough to tell any two different finite floats apart, so a change in
// the last bit shows up in the text: 0.1f prints as 0.100000001. Fewer digits would hide such
// differences. v must point to at least three floats.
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
    // Each line repeats the bolt and point index, so a line that differs between two dumps can be
    // placed without its neighbours.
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
  Options o{};
  std::string error;
  if (!ReadFlags(argc, argv, SceneToolTables, &o, &error)) return Refuse(error);
  if (o.Info.Help || o.Info.Version) {
    return PrintInfo("quillomarent-scene", o.Info.Help ? Help() : VersionText("quillomarent-scene"));
  }

  // As the saver starts: a load that finds no key, then the flags in its place.
  StartProgramScene({.Stored = DefaultSettings, .Flags = &o.Scene, .Seeded = o.Seeded, .Seed = o.Seed});
  // The frame loop with no surface: every step advances undrawn, as a drawing host's
  // step leaves the state, one after another.
  if (o.Frames > 0) {
    const FrameTarget none = {.Now = NoClock, .Poll = GoOn, .SurfaceCount = NoSurface};
    FrameLoopRun run = StartFrameLoop(none, {.Steps = o.Frames, .Unpaced = true});
    while (StepFrameLoop(run).AtOnce) {
    }
  }
  PrintState();
  return FinishStandardOutput("quillomarent-scene");
}
