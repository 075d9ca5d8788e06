// quillomarent-render: draws the saver's scene offscreen, with no display, following
// the saver window's sequence, and writes frames as PNG files.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/flags.h"
#include "common/frame_heap.h"
#include "common/offscreen.h"
#include "common/png_file.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
const char Usage[] =
    "usage: quillomarent-render [options] (--out FILE.png | --out-dir DIR [--every K])\n"
    "  --width W          picture width in pixels, 1..8192 (default 1280)\n"
    "  --height H         picture height in pixels, 1..8192 (default 720)\n"
    "  --frames N         frames to draw, 1..2147483647 (default 120)\n"
    "  --seed S           reseed the generator with S (0..4294967295), as the window's erase request does\n"
    "  --main-colour N    MainColour setting (default 215)\n"
    "  --coverage X       Coverage setting (default 24)\n"
    "  --change-rate X    ChangeRate setting (default 5)\n"
    "  --spawn-points N   SpawnPoints setting (default 15)\n"
    "  --out FILE.png     write the last frame there\n"
    "  --out-dir DIR      write every K-th frame there as frame-NNNN.png (DIR is made if missing)\n"
    "  --every K          with --out-dir: write frames K, 2K, ... (default 1)\n"
    "Settings outside what the scene can take are bounded as the saver bounds them.\n";

int BadFlag(const char* what, const char* flag) {
  std::fprintf(stderr, "quillomarent-render: %s %s\n%s", what, flag, Usage);
  return 2;
}

int Failure(const std::string& reason) {
  std::fprintf(stderr, "quillomarent-render: %s\n", reason.c_str());
  return 1;
}

struct Options {
  int64_t Width = 1280, Height = 720, Frames = 120, Every = 0, Seed = 0;
  SettingFlags Scene = DefaultSettingFlags();
  bool Seeded = false;
  const char* Out = nullptr;
  const char* OutDir = nullptr;
};

// 0 when the command line is good, else the exit code of the refusal (already reported).
int ParseFlags(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok;
    if (ParseSettingFlag(flag, value, &o->Scene, &ok)) {}
    else if (std::strcmp(flag, "--width") == 0) ok = ParseInteger(value, 1, 8192, &o->Width);
    else if (std::strcmp(flag, "--height") == 0) ok = ParseInteger(value, 1, 8192, &o->Height);
    else if (std::strcmp(flag, "--frames") == 0) ok = ParseInteger(value, 1, INT32_MAX, &o->Frames);
    else if (std::strcmp(flag, "--every") == 0) ok = ParseInteger(value, 1, INT32_MAX, &o->Every);
    else if (std::strcmp(flag, "--seed") == 0) ok = o->Seeded = ParseInteger(value, 0, UINT32_MAX, &o->Seed);
    else if (std::strcmp(flag, "--out") == 0) ok = (o->Out = value) != nullptr && *value != '\0';
    else if (std::strcmp(flag, "--out-dir") == 0) ok = (o->OutDir = value) != nullptr && *value != '\0';
    else return BadFlag("unknown flag", flag);
    if (!ok) return BadFlag(value ? "bad value for" : "missing value for", flag);
    ++i;
  }
  if (o->Out == nullptr && o->OutDir == nullptr) return BadFlag("nothing to write: give", "--out or --out-dir");
  if (o->Every != 0 && o->OutDir == nullptr) return BadFlag("--every needs", "--out-dir");
  if (o->Every == 0) o->Every = 1;
  return 0;
}

std::string SequencePath(const Options& o, int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04" PRId64 ".png", frame);
  std::string dir = o.OutDir;
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  KeepHeapAcrossFrames();

  Options o;
  if (int refused = ParseFlags(argc, argv, &o)) return refused;

  // As the saver starts: a load that finds no key, then the flags in its place (a
  // MainColour of 255 or above keeps the default's colour).
  ApplySceneSettings(DefaultSettings);
  ApplySceneSettings(SettingsFromFlags(o.Scene));

  if (o.OutDir != nullptr && mkdir(o.OutDir, 0777) != 0 && errno != EEXIST)
    return Failure(std::string("cannot make ") + o.OutDir + ": " + std::strerror(errno));

  std::string error;
  const int width = int(o.Width), height = int(o.Height);
  if (!CreateOffscreen(width, height, &error)) return Failure(error);

  if (o.Seeded) SeedScene(uint32_t(o.Seed));
  SetUpScene(width, height);

  const bool progress = o.Frames >= 600;
  const int64_t progressStep = o.Frames / 10;
  int status = 0;
  for (int64_t frame = 1; frame <= o.Frames && status == 0; ++frame) {
    DrawSceneFrame();
    // Where the window swaps buffers, the picture is finished and may be written.
    EndOffscreenFrame();
    const bool inSequence = o.OutDir != nullptr && frame % o.Every == 0;
    const bool last = frame == o.Frames && o.Out != nullptr;
    if (inSequence || last) {
      const uint8_t* pixels = FinishOffscreen();
      if (inSequence && !WritePng(SequencePath(o, frame), width, height, pixels, &error)) status = 1;
      if (status == 0 && last && !WritePng(o.Out, width, height, pixels, &error)) status = 1;
    }
    SceneFramePresented();
    if (progress && frame % progressStep == 0)
      std::fprintf(stderr, "quillomarent-render: frame %" PRId64 " of %" PRId64 "\n", frame, o.Frames);
  }
  DestroyOffscreen();
  if (status != 0) return Failure(error);
  return 0;
}
