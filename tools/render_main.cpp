// quillomarent-render: draws the saver's scene offscreen, with no display, following
// the saver window's sequence, and writes frames as PNG files or an animated WebP.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/escape_controls.h"
#include "common/flags.h"
#include "common/flash_check.h"
#include "common/frame_heap.h"
#include "common/offscreen.h"
#include "common/png_file.h"
#include "common/webp_file.h"
#include "common/whole_file.h"
#include "host/frame_loop.h"
#include "host/scene_start.h"
#include "scene/scene_session.h"
#include "settings/settings.h"

namespace {
// The command line, filled from the tables below.
struct Options {
  int64_t Width, Height;   // --width, --height: the picture's size in pixels
  int64_t Frames;          // --frames: how many to draw
  int64_t Every;           // --every K: every K-th frame written (a sequence or a WebP)
  int64_t Quality;         // --quality: a WebP's lossy quality
  bool EveryGiven;         // --every given: refused without somewhere to write every K-th
  bool QualityGiven;       // --quality given: refused without a WebP
  uint32_t Seed;           // --seed S
  bool Seeded;             // --seed given: the generator reseeded before set-up
  SettingFlags Scene;      // the four settings, empty-store defaults unless given
  InfoRequest Info;        // --help, --version
  const char* Out;         // --out FILE: null for none
  const char* OutDir;      // --out-dir DIR: null for none
  bool WebpOut;            // --out names a .webp file
  bool FlashCheck;         // --flash-check: every frame measured against the flash thresholds
};

const FlagRow PictureFlags[] = {
    {.Name = "--width", .Kind = FlagKind::Integer, .Meta = "W", .Low = 1, .High = 8192, .Range = "1 to 8192",
     .Default = 1280, .Help = "picture width in pixels", .Set = StoreInt64, .Field = offsetof(Options, Width)},
    {.Name = "--height", .Kind = FlagKind::Integer, .Meta = "H", .Low = 1, .High = 8192, .Range = "1 to 8192",
     .Default = 720, .Help = "picture height in pixels", .Set = StoreInt64, .Field = offsetof(Options, Height)},
    FramesFlag(1, "1 to 2147483647", 120, nullptr, "frames to draw", offsetof(Options, Frames)),
    SeedFlag("reseed the generator with S, as the window's erase request does", "", offsetof(Options, Seed),
             offsetof(Options, Seeded)),
    {},
};
const FlagRow OutputFlags[] = {
    {.Name = "--out", .Kind = FlagKind::Text, .Meta = "FILE",
     .Help = "write the last frame there as a PNG; FILE.webp: every K-th frame as an animated WebP", .Set = StoreText,
     .Field = offsetof(Options, Out)},
    {.Name = "--out-dir", .Kind = FlagKind::Text, .Meta = "DIR",
     .Help = "write every K-th frame there as frame-NNNN.png (DIR is made if missing)", .Set = StoreText,
     .Field = offsetof(Options, OutDir)},
    {.Name = "--every", .Kind = FlagKind::Integer, .Meta = "K", .Low = 1, .High = INT32_MAX,
     .Range = "1 to 2147483647", .Default = 1,
     .Help = "with --out-dir or a WebP: frames K, 2K, ...; a WebP shows each K/60 s", .Set = StoreInt64,
     .Field = offsetof(Options, Every), .Given = offsetof(Options, EveryGiven)},
    {.Name = "--quality", .Kind = FlagKind::Integer, .Meta = "Q", .High = 100, .Range = "0 to 100", .Default = 90,
     .Help = "a WebP's lossy quality", .Set = StoreInt64, .Field = offsetof(Options, Quality),
     .Given = offsetof(Options, QualityGiven)},
    {.Name = "--flash-check", .Kind = FlagKind::Switch,
     .Help = "measure every frame against the photosensitivity flash thresholds, print the result",
     .Set = StoreSwitch, .Field = offsetof(Options, FlashCheck)},
    {},
};
const FlagTables RenderTables = {PictureFlags, {SceneFlags, offsetof(Options, Scene)}, OutputFlags,
                                 {InfoFlags, offsetof(Options, Info)}};

std::string Help() {
  return "usage: quillomarent-render [options] (--out FILE.png | --out FILE.webp | --out-dir DIR | --flash-check)\n"
         "       [--every K]\n" +
         FlagHelpLines(RenderTables) +
         "Settings outside the ranges named are bounded as the saver bounds them. Exit codes: 0 written,\n"
         "2 refused (one line naming why), 1 drawing or writing failed, 3 flashing over the thresholds\n"
         "(--flash-check).\n";
}

int Refuse(const std::string& what) {
  std::fprintf(stderr, "%s\n", RefusalLine("quillomarent-render", what).c_str());
  return 2;
}

int Failure(const std::string& reason) {
  std::fprintf(stderr, "quillomarent-render: %s\n", reason.c_str());
  return 1;
}

bool EndsWithWebp(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 5 && strcasecmp(path + n - 5, ".webp") == 0;
}

// When the WebP's frame `index` (from 0) starts, in whole milliseconds: the rounded
// start of its K/60 s slot, so the durations add up to the true length (17, 16, 17,
// ... at K = 1).
int64_t WebpFrameStart(int64_t index, int64_t every) {
  return (index * every * 1000 + StepsPerSecond / 2) / StepsPerSecond;
}

// 0 when the command line is good, else the exit code of the refusal (already reported).
int ReadOptions(int argc, char** argv, Options* o) {
  std::string error;
  if (!ReadFlags(argc, argv, RenderTables, o, &error)) return Refuse(error);
  if (o->Info.Help || o->Info.Version) return 0;
  o->WebpOut = o->Out != nullptr && EndsWithWebp(o->Out);
  if (o->Out == nullptr && o->OutDir == nullptr && !o->FlashCheck)
    return Refuse("nothing to do: give --out, --out-dir or --flash-check");
  if (o->EveryGiven && o->OutDir == nullptr && !o->WebpOut) return Refuse("--every needs --out-dir or --out FILE.webp");
  if (o->QualityGiven && !o->WebpOut) return Refuse("--quality needs --out FILE.webp");
  // libwebp writes a single frame as a still picture.
  if (o->WebpOut && o->Frames / o->Every < 2) return Refuse("a WebP animation needs two frames: --frames at least 2K");
  // The encoder takes its times as int milliseconds.
  if (o->WebpOut && WebpFrameStart(o->Frames / o->Every, o->Every) > INT32_MAX)
    return Refuse("a WebP plays at most 2147483647 ms: give fewer --frames");
  return 0;
}

std::string SequencePath(const Options& o, int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04" PRId64 ".png", frame);
  std::string dir = o.OutDir;
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

// The offscreen picture as the frame loop's one surface, drawn unpaced: frame N is step N.
struct RenderModule {
  const Options* Run = nullptr;  // the command line
  int64_t Shown = -1;            // the step of the last finished picture; -1 before one
  int Status = 0;                // 1 once a picture could not be written
  std::string Error;             // why, with Status 1
};
RenderModule Render;

int64_t NoClock(void*) { return 0; }

// The run ends after the last frame, or at the first picture that could not be written.
bool Poll(void*, int* code) {
  *code = Render.Status;
  return Render.Status == 0 && Render.Shown < Render.Run->Frames;
}

int OneSurface(void*) { return 1; }
LoopSurface Surface(void*, int) {
  return LoopSurface{.Ready = true, .Waiting = false, .WaitingSince = 0, .ShownStep = Render.Shown};
}

bool Current(void*, int, SceneViews* views) {
  const int32_t w = int32_t(Render.Run->Width), h = int32_t(Render.Run->Height);
  *views = SceneViews{.Width = w, .Height = h, .Count = 1, .Views = {{.X = 0, .Y = 0, .Width = w, .Height = h}}};
  return true;
}

// Where the window swaps buffers, the picture is finished and may be written.
bool Present(void*, int, int64_t frame, int64_t) {
  const Options& o = *Render.Run;
  const int width = int(o.Width), height = int(o.Height);
  Render.Shown = frame;
  EndOffscreenFrame();
  const bool kept = frame % o.Every == 0;
  const bool inSequence = o.OutDir != nullptr && kept;
  const bool inWebp = o.WebpOut && kept;
  const bool last = frame == o.Frames && o.Out != nullptr && !o.WebpOut;
  if (inSequence || inWebp || last || o.FlashCheck) {
    const uint8_t* pixels = FinishOffscreen();
    if (o.FlashCheck) AddFlashFrame(pixels);
    std::string& error = Render.Error;
    if (inSequence && !WritePng(SequencePath(o, frame), width, height, pixels, &error)) Render.Status = 1;
    if (Render.Status == 0 && inWebp && !AddWebpFrame(pixels, int(WebpFrameStart(frame / o.Every - 1, o.Every)), &error))
      Render.Status = 1;
    if (Render.Status == 0 && last && !WritePng(o.Out, width, height, pixels, &error)) Render.Status = 1;
  }
  if (o.Frames >= 600 && frame % (o.Frames / 10) == 0)
    std::fprintf(stderr, "quillomarent-render: frame %" PRId64 " of %" PRId64 "\n", frame, o.Frames);
  return true;
}

void NoWait(void*, int64_t) {}

}  // namespace

int main(int argc, char** argv) {
  StartSceneProcess();
  KeepHeapAcrossFrames();

  Options o{};
  if (int refused = ReadOptions(argc, argv, &o)) return refused;
  if (o.Info.Help || o.Info.Version) {
    return PrintInfo("quillomarent-render", o.Info.Help ? Help() : VersionText("quillomarent-render"));
  }

  if (o.OutDir != nullptr && mkdir(o.OutDir, 0777) != 0 && errno != EEXIST)
    return Failure("cannot make " + EscapeControls(o.OutDir) + ": " + std::strerror(errno));

  // A long run must not end in a refusal that it could have met before drawing.
  std::string& error = Render.Error;
  if (o.Out != nullptr && !CheckWholeFile(o.Out, &error)) return Failure(error);
  if (o.OutDir != nullptr && !CheckWholeFile(SequencePath(o, o.Every), &error)) return Failure(error);
  const int width = int(o.Width), height = int(o.Height);
  if (!CreateOffscreen(width, height, &error)) return Failure(error);
  if (o.WebpOut && !BeginWebp(width, height, int(o.Quality), &error)) {
    DestroyOffscreen();
    return Failure(error);
  }

  // As the saver starts: a load that finds no key, then the flags in its place.
  StartProgramScene({.Stored = DefaultSettings, .Flags = &o.Scene, .Seeded = o.Seeded, .Seed = o.Seed,
                     .Drawn = true, .Width = width, .Height = height});
  if (o.FlashCheck) BeginFlashCheck(width, height);

  Render.Run = &o;
  const FrameTarget target = {.Now = NoClock, .Poll = Poll, .SurfaceCount = OneSurface, .Surface = Surface,
                              .MakeCurrent = Current, .Present = Present, .Wait = NoWait};
  const int code = RunFrameLoop(target, {.Steps = o.Frames, .Unpaced = true});
  int status = code == 0 ? Render.Status : 1;
  if (status == 0 && o.WebpOut &&
      !FinishWebp(o.Out, int(WebpFrameStart(o.Frames / o.Every, o.Every)), &error))
    status = 1;
  DiscardWebp();
  DestroyOffscreen();
  if (status != 0) return Failure(error);
  if (o.FlashCheck) {
    const FlashReport report = FlashCheckReport();
    EndFlashCheck();
    std::printf("%s", FlashReportText(report).c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Failure("cannot write to standard output");
    if (!FlashCheckPasses(report)) return 3;
  }
  return 0;
}
