// The frame loop against a fake clock and fake surfaces, drawing into a small offscreen
// Mesa context: how many steps, draws and presents each kind of host gets, that no
// surface draws one step twice, and that the state after step N is frame N's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/offscreen.h"
#include "host/frame_loop.h"
#include "scene/random.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "support/scene_snapshot.h"

namespace {

constexpr int W = 32, H = 24;
constexpr int64_t Second = 1000000;
constexpr int64_t Never = -1;

// One fake surface. A surface with a refresh shows a presented frame at its next
// vertical blank (it waits until then), one without shows it at once.
struct FakeSurfaceKind {
  int64_t Refresh;      // microseconds between blanks; 0: never waits
  int64_t ReadyFrom;    // not ready (unconfigured) before this time
  bool NeverShown;      // presents but the compositor never shows it (a straggler)
};

// One case: the host's surfaces, its cost per present, the run's options and events.
struct LoopCase {
  const char* Name;
  std::vector<FakeSurfaceKind> Surfaces;
  int64_t PresentCost;  // the clock moves on this much during each present (a slow host)
  LoopOptions Options;
  int64_t RunFor;       // Poll ends the run (code 5) once the clock reaches this
  int64_t StallAt;      // at the first wait after this, the clock jumps StallFor; Never: no stall
  int64_t StallFor;
  int64_t StopAt;       // a stop signal from this time on; Never: none
  int64_t ExposeAt;     // surface 0 shows nothing of the state from this time; Never: no expose
  int ExpectedCode;
  int64_t StepsLow, StepsHigh;          // the steps done at the end
  std::vector<int64_t> DrawsLow, DrawsHigh;  // presents per surface
};

struct FakeSurface {
  FakeSurfaceKind Kind;
  LoopSurface Seen;                // what Surface() answers
  int64_t ShowsAt;                 // with Seen.Waiting: when the frame is shown
  std::vector<int64_t> Presented;  // the step of each present
  std::vector<bool> AfterReset;    // whether that present followed a reset to -1
  bool Reset;                      // ShownStep set to -1 since the last present
};

struct FakeHost {
  const LoopCase* Case;
  int64_t Clock = 0;
  bool Stalled = false;
  bool Exposed = false;
  int UnlimitedWaits = 0;  // waits with no time limit
  int HeldTimedWaits = 0;  // waits with a time limit once the last step was presented
  int IdleWaits = 0;       // waits in a row that the clock did not move past
  bool Spun = false;       // the loop kept waiting for a time already passed: ended here
  std::vector<FakeSurface> Surfaces;
};

FakeHost& HostOf(void* host) { return *static_cast<FakeHost*>(host); }

// Shows what the compositor has shown by now.
void Settle(FakeHost& h) {
  for (FakeSurface& s : h.Surfaces) {
    if (!s.Seen.Ready && !s.Seen.Waiting && h.Clock >= s.Kind.ReadyFrom) s.Seen.Ready = true;
    if (s.Seen.Waiting && !s.Kind.NeverShown && h.Clock >= s.ShowsAt) {
      s.Seen.Waiting = false;
      s.Seen.Ready = true;
    }
  }
  if (h.Case->ExposeAt != Never && !h.Exposed && h.Clock >= h.Case->ExposeAt) {
    h.Exposed = true;
    h.Surfaces[0].Seen.ShownStep = -1;
    h.Surfaces[0].Reset = true;
  }
}

int64_t FakeNow(void* host) { return HostOf(host).Clock; }

bool FakePoll(void* host, int* code) {
  FakeHost& h = HostOf(host);
  Settle(h);
  if (h.Clock >= h.Case->RunFor) {
    *code = 5;
    return false;
  }
  return true;
}

int FakeCount(void* host) { return int(HostOf(host).Surfaces.size()); }
LoopSurface FakeSurfaceAt(void* host, int index) { return HostOf(host).Surfaces[size_t(index)].Seen; }

bool FakeMakeCurrent(void*, int, SceneViews* views) {
  *views = SceneViews{W, H, 1, {{0, 0, W, H}}};
  return true;
}

bool FakePresent(void* host, int index, int64_t step, int64_t now) {
  FakeHost& h = HostOf(host);
  FakeSurface& s = h.Surfaces[size_t(index)];
  s.Presented.push_back(step);
  s.AfterReset.push_back(s.Reset);
  s.Reset = false;
  s.Seen.ShownStep = step;
  if (s.Kind.Refresh > 0) {
    s.Seen.Ready = false;
    s.Seen.Waiting = true;
    s.Seen.WaitingSince = now;
    s.ShowsAt = (now / s.Kind.Refresh + 1) * s.Kind.Refresh;
  }
  h.Clock += h.Case->PresentCost;
  return true;
}

// The next time the fake world changes by itself after the clock: a blank, a surface
// becoming ready, the stop, the expose or the run's end.
int64_t NextEvent(const FakeHost& h) {
  int64_t next = h.Case->RunFor;
  auto take = [&](int64_t t) {
    if (t > h.Clock && t < next) next = t;
  };
  for (const FakeSurface& s : h.Surfaces) {
    if (!s.Seen.Ready && !s.Seen.Waiting) take(s.Kind.ReadyFrom);
    if (s.Seen.Waiting && !s.Kind.NeverShown) take(s.ShowsAt);
  }
  if (h.Case->StopAt != Never) take(h.Case->StopAt);
  if (h.Case->ExposeAt != Never && !h.Exposed) take(h.Case->ExposeAt);
  return next;
}

void FakeWait(void* host, int64_t until) {
  FakeHost& h = HostOf(host);
  if (until < 0) ++h.UnlimitedWaits;
  const int64_t last = h.Case->Options.Steps;
  if (until >= 0 && last > 0 && !h.Surfaces[0].Presented.empty() && h.Surfaces[0].Presented.back() >= last)
    ++h.HeldTimedWaits;
  if (h.Case->StallAt != Never && !h.Stalled && h.Clock >= h.Case->StallAt) {
    h.Stalled = true;
    h.Clock += h.Case->StallFor;
    return;
  }
  int64_t next = NextEvent(h);
  if (until >= 0 && until < next) next = until;
  h.IdleWaits = next > h.Clock ? 0 : h.IdleWaits + 1;
  if (next > h.Clock) h.Clock = next;
  // A loop that waits for a time already passed would never end against a fake clock.
  if (h.IdleWaits > 1000) {
    h.Spun = true;
    h.Clock = h.Case->RunFor;
  }
}

int FakeStopped(void* host) {
  const FakeHost& h = HostOf(host);
  return h.Case->StopAt != Never && h.Clock >= h.Case->StopAt ? 15 : 0;
}

// A process as a host starts it: all zero (free fork slots keep their vertices), the
// process start, the settings, a seed.
void StartRun() {
  std::memset(&SceneState, 0, sizeof SceneState);
  FrameCounter = 0;
  SeedRandom(1);
  StartSceneProcess();
  ApplySceneSettings(DefaultSettings);
  SeedScene(7);
}

// The state a drawing host has after `frames` frames, from the state printer's steps.
Snapshot FrameState(int64_t frames) {
  StartRun();
  SetUpSceneState();
  for (int64_t f = 0; f < frames; ++f) {
    AdvanceSceneFrame();
    SceneFramePresented();
  }
  return Take();
}

class FrameLoop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(CreateOffscreen(W, H, &error)) << error;
  }
  static void TearDownTestSuite() { DestroyOffscreen(); }
};

LoopOptions Paced(int64_t steps = 0, int64_t leastGap = 0) { return LoopOptions{.Steps = steps, .LeastGap = leastGap}; }

// The fake host as the loop's target; without `waits`, a host that steps the loop itself.
FrameTarget FakeTarget(FakeHost* host, bool waits = true) {
  return FrameTarget{.Host = host,
                     .Now = FakeNow,
                     .Poll = FakePoll,
                     .SurfaceCount = FakeCount,
                     .Surface = FakeSurfaceAt,
                     .MakeCurrent = FakeMakeCurrent,
                     .Present = FakePresent,
                     .Wait = waits ? FakeWait : nullptr,
                     .Stopped = FakeStopped};
}

// A fake surface of `kind`, ready at once or not yet.
FakeSurface NewSurface(const FakeSurfaceKind& kind) {
  return FakeSurface{.Kind = kind,
                     .Seen = LoopSurface{.Ready = kind.ReadyFrom == 0, .Waiting = false, .WaitingSince = 0, .ShownStep = -1},
                     .ShowsAt = 0,
                     .Presented = {},
                     .AfterReset = {},
                     .Reset = false};
}

// The host of case `c`, its surfaces as the case lists them, the scene started and set up
// as a drawing host leaves it.
FakeHost HostFor(const LoopCase& c) {
  FakeHost host;
  host.Case = &c;
  for (const FakeSurfaceKind& kind : c.Surfaces) host.Surfaces.push_back(NewSurface(kind));
  StartRun();
  SetUpScene(W, H);
  return host;
}

const int64_t Hz60 = Second / 60 + 1, Hz144 = Second / 144, Hz30 = Second / 30;

const LoopCase Cases[] = {
    // A 60 Hz display: every step drawn once.
    {"60 Hz", {{Hz60, 0, false}}, 0, Paced(), Second, Never, 0, Never, Never, 5, 60, 61, {59}, {61}},
    // A host that takes 33 ms a frame still steps 60 times a second, drawing every other.
    {"30 Hz host", {{0, 0, false}}, Hz30, Paced(), Second, Never, 0, Never, Never, 5, 60, 62, {29}, {31}},
    // A 144 Hz display draws no more than the steps.
    {"144 Hz", {{Hz144, 0, false}}, 0, Paced(), Second, Never, 0, Never, Never, 5, 60, 61, {59}, {61}},
    // A display without pacing of its own (Xvfb, a swap that never blocks).
    {"unpaced display", {{0, 0, false}}, 0, Paced(), Second, Never, 0, Never, Never, 5, 60, 61, {60}, {61}},
    // A stall of 2 s half-way: 30 steps, at most 6 to catch up, 30 more.
    {"stall of 2 s", {{Hz60, 0, false}}, 0, Paced(), 3 * Second, Second / 2, 2 * Second, Never, Never, 5, 64, 68, {60}, {67}},
    // Two outputs in step; the second configured late draws the current state at once.
    {"second surface late", {{Hz60, 0, false}, {Hz60, Second / 5, false}}, 0, Paced(), Second, Never, 0, Never, Never, 5,
     60, 61, {59, 47}, {61, 49}},
    // One output that never shows its frames holds the other only until it is a straggler.
    {"a straggler", {{Hz60, 0, false}, {Hz60, 0, true}}, 0, Paced(), Second, Never, 0, Never, Never, 5, 60, 61, {52, 1}, {56, 1}},
    // --frames 10: ten steps, then held; an expose draws the last state once more.
    {"hold after 10", {{Hz60, 0, false}}, 0, Paced(10), Second, Never, 0, Never, Second / 2, 5, 10, 10, {11}, {11}},
    // A stop signal ends the run with 0.
    {"stop signal", {{Hz60, 0, false}}, 0, Paced(), Second, Never, 0, Second / 4, Never, 0, 15, 16, {14}, {16}},
    // --delay 50000: a frame at most every 50 ms, the steps still 60 a second.
    {"least gap 50 ms", {{0, 0, false}}, 0, Paced(0, 50000), Second, Never, 0, Never, Never, 5, 60, 61, {19}, {21}},
    // --delay 500000: two frames a second.
    {"least gap 500 ms", {{Hz60, 0, false}}, 0, Paced(0, 500000), Second, Never, 0, Never, Never, 5, 60, 61, {2}, {2}},
};

TEST_F(FrameLoop, EachHostStepsSixtyTimesASecondAndDrawsEachStepOnce) {
  for (const LoopCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    FakeHost host = HostFor(c);
    const FrameTarget target = FakeTarget(&host);
    const int code = RunFrameLoop(target, c.Options);
    EXPECT_EQ(code, c.ExpectedCode);
    EXPECT_FALSE(host.Spun) << "the loop spun on a wait that could not end";
    const Snapshot after = Take();
    const int64_t steps = after.Counter / 2;
    EXPECT_GE(steps, c.StepsLow);
    EXPECT_LE(steps, c.StepsHigh);
    EXPECT_EQ(after.Counter % 2, 0) << "a step left half done";
    const Snapshot expected = FrameState(steps);
    EXPECT_EQ(after.Random, expected.Random);
    EXPECT_EQ(std::memcmp(&after.State, &expected.State, sizeof after.State), 0) << "the state after " << steps
                                                                                    << " steps is not frame " << steps << "'s";
    for (size_t i = 0; i < host.Surfaces.size(); ++i) {
      const FakeSurface& s = host.Surfaces[i];
      const int64_t draws = int64_t(s.Presented.size());
      EXPECT_GE(draws, c.DrawsLow[i]) << "surface " << i;
      EXPECT_LE(draws, c.DrawsHigh[i]) << "surface " << i;
      for (size_t p = 1; p < s.Presented.size(); ++p) {
        if (s.AfterReset[p]) continue;
        EXPECT_GT(s.Presented[p], s.Presented[p - 1]) << "surface " << i << " drew step " << s.Presented[p] << " twice";
      }
      if (!s.Presented.empty()) {
        EXPECT_LE(s.Presented.back(), steps);
      }
    }
    // Held: waiting with no time limit, not waking for nothing.
    if (c.Options.Steps > 0) {
      EXPECT_GE(host.UnlimitedWaits, 1);
      EXPECT_EQ(host.HeldTimedWaits, 0) << "woke with nothing to do";
    }
  }
}

// The offscreen tools: no clock, step N drawn as frame N, one after another, each once.
TEST_F(FrameLoop, UnpacedDrawsEveryStepInTurn) {
  const LoopCase c = {"unpaced", {{0, 0, false}}, 0, LoopOptions{.Steps = 5, .Unpaced = true}, Second, Never, 0, Never,
                      Never, 5, 5, 5, {5}, {5}};
  FakeHost host = HostFor(c);
  const FrameTarget target = FakeTarget(&host);
  EXPECT_EQ(RunFrameLoop(target, c.Options), 5);
  EXPECT_EQ(host.Surfaces[0].Presented, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(FrameCounter, 10);
}

// --fps counts every frame shown: at a --delay near or above a step's length most frames
// show a step that fell due undrawn, and those count as much as a new step's.
struct FpsCount {
  std::vector<double> Times;  // each count's time, seconds
};
FpsCount Counted;
void RecordFps(double seconds) { Counted.Times.push_back(seconds); }
void NoOverlay(int, int) {}

TEST_F(FrameLoop, FpsCountsEveryFrameShown) {
  struct Row {
    const char* Name;
    int64_t Refresh, LeastGap;
    int64_t FramesLow, FramesHigh;  // frames shown in the second
  } const rows[] = {
      {"--delay 16667 on an unpaced display", 0, 16667, 58, 61},
      {"--delay 20000 on an unpaced display", 0, 20000, 49, 51},
      {"--delay 100000 on a 60 Hz display", Hz60, 100000, 10, 11},
      {"--delay 0 on a 60 Hz display", Hz60, 0, 59, 61},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    LoopOptions options = Paced(0, r.LeastGap);
    options.ShowFps = true;
    options.CountFps = RecordFps;
    options.DrawFps = NoOverlay;
    const LoopCase c = {r.Name, {{r.Refresh, 0, false}}, 0, options, Second, Never, 0, Never, Never, 5, 60, 61, {0}, {0}};
    FakeHost host = HostFor(c);
    const FrameTarget target = FakeTarget(&host);
    Counted = {};
    EXPECT_EQ(RunFrameLoop(target, options), 5);
    const int64_t shown = int64_t(host.Surfaces[0].Presented.size());
    EXPECT_GE(shown, r.FramesLow);
    EXPECT_LE(shown, r.FramesHigh);
    EXPECT_EQ(int64_t(Counted.Times.size()), shown) << "one count per frame shown";
  }
}

// A host driven by the platform's timer (no Wait of its own) calls the step at each tick:
// the same 60 steps a second, each drawn once, as the waiting loop gives.
TEST_F(FrameLoop, AHostDrivenByATimerStepsOnItsTicks) {
  const LoopCase c = {"timer", {{0, 0, false}}, 0, Paced(), Second, Never, 0, Never, Never, 5, 60, 61, {60}, {61}};
  FakeHost host = HostFor(c);
  const FrameTarget target = FakeTarget(&host, false);
  FrameLoopRun loop = StartFrameLoop(target, c.Options);
  FrameStep step = StepFrameLoop(loop);
  int ticks = 1;
  for (; !step.Ended; ++ticks) {
    ASSERT_FALSE(step.AtOnce);
    ASSERT_GE(step.Until, host.Clock) << "the next step lies ahead";
    host.Clock = (host.Clock / Hz60 + 1) * Hz60;  // the next tick, whatever Until asked
    step = StepFrameLoop(loop);
  }
  EXPECT_EQ(step.Code, 5);
  EXPECT_GE(FrameCounter / 2, 60) << "steps due by the end of the second, one a tick";
  EXPECT_LE(FrameCounter / 2, 61);
  EXPECT_GE(host.Surfaces[0].Presented.size(), 60u);
  for (size_t p = 1; p < host.Surfaces[0].Presented.size(); ++p)
    EXPECT_GT(host.Surfaces[0].Presented[p], host.Surfaces[0].Presented[p - 1]) << "a step drawn twice";
}

// The clock's due times: step 1 at the start, then every 1/60 s rounded down, no drift.
TEST(FrameClock, StepsFallDueSixtyTimesASecond) {
  struct {
    int64_t Start, Now, Due;
  } const rows[] = {{0, -1, 0}, {0, 0, 1}, {0, 16666, 2}, {0, 16665, 1}, {0, 999999, 60}, {0, 1000000, 61},
                    {100, 100 + 3600 * Second, 216001}, {5, 5 + 33333, 3}, {5, 5 + 33332, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(StepsDueBy(r.Start, r.Now), r.Due) << "start " << r.Start << " now " << r.Now;
    if (r.Due >= 1) {
      EXPECT_LE(StepDueAt(r.Start, r.Due), r.Now);
      EXPECT_GT(StepDueAt(r.Start, r.Due + 1), r.Now);
    }
  }
}

}  // namespace
