#include "host/frame_loop.h"

namespace {
// The clock's unit. A step's due time is computed from its number (StepDueAt), never by
// adding a rounded 16667 us per step, so the steps do not drift from wall time.
constexpr int64_t MicrosecondsPerSecond = 1000000;

// Steps due by `now` on the run's clock, ClockBase + StepsDueBy(ClockStart, now).
int64_t ClockSteps(const FrameLoopRun& run, int64_t now) { return run.ClockBase + StepsDueBy(run.ClockStart, now); }

int64_t ClockDueAt(const FrameLoopRun& run, int64_t step) { return StepDueAt(run.ClockStart, step - run.ClockBase); }

bool Finished(const FrameLoopRun& run) { return run.Options.Steps > 0 && run.StepsDone >= run.Options.Steps; }

// The step the scene should be at now: the clock's, bounded by --frames, and after a
// stall at most MaxCatchUpSteps ahead, the clock then restarted from the present.
int64_t StepWanted(FrameLoopRun& run, int64_t now) {
  int64_t wanted = run.Options.Unpaced ? run.StepsDone + 1 : ClockSteps(run, now);
  if (!run.Options.Unpaced && wanted - run.StepsDone > MaxCatchUpSteps) {
    wanted = run.StepsDone + MaxCatchUpSteps;
    run.ClockStart = now;
    run.ClockBase = wanted - 1;
  }
  if (run.Options.Steps > 0 && wanted > run.Options.Steps) wanted = run.Options.Steps;
  return wanted < run.StepsDone ? run.StepsDone : wanted;
}

// A step that no surface draws: the state as a drawn one leaves it.
void AdvanceUndrawn(FrameLoopRun& run, int64_t upTo) {
  for (; run.StepsDone < upTo; ++run.StepsDone) {
    AdvanceSceneFrame();
    SceneFramePresented();
  }
}

// A waiting surface that is not yet a straggler holds the next frame for the others, so
// that every shown output moves on together; the earliest time one turns straggler.
bool Held(const FrameLoopRun& run, int64_t now, int64_t* until) {
  bool held = false;
  const int count = run.Target->SurfaceCount(run.Target->Host);
  for (int i = 0; i < count; ++i) {
    const LoopSurface s = run.Target->Surface(run.Target->Host, i);
    if (!s.Waiting) continue;
    const int64_t ends = s.WaitingSince + StragglerMicroseconds;
    if (ends <= now) continue;
    if (!held || ends < *until) *until = ends;
    held = true;
  }
  return held;
}

bool GapOver(const FrameLoopRun& run, int64_t now) {
  return run.Options.Unpaced || run.LastFrame < 0 || now - run.LastFrame >= run.Options.LeastGap;
}

enum class DrawKind { NewStep, Again };

// Draws on surface `index` (the newest step when kind is NewStep, else the current state
// again) and presents it. False with *code when the host's step failed.
bool DrawOn(FrameLoopRun& run, int index, DrawKind kind, int64_t now, int* code) {
  const FrameTarget& t = *run.Target;
  SceneViews views = {};
  if (!t.MakeCurrent(t.Host, index, &views)) {
    *code = 1;
    return false;
  }
  if (kind == DrawKind::NewStep) DrawSceneFrame(views);
  else DrawSceneAgain(views);
  if (run.Options.ShowFps && run.Options.DrawFps != nullptr && views.Count > 0) {
    const SceneViewport& last = views.Views[(views.Count < MaxSceneViewports ? views.Count : MaxSceneViewports) - 1];
    run.Options.DrawFps(last.Width, last.Height);
  }
  if (!t.Present(t.Host, index, run.StepsDone + (kind == DrawKind::NewStep ? 1 : 0), now)) {
    *code = 1;
    return false;
  }
  return true;
}

// The newest step drawn: advanced on the first ready surface, drawn again on the other
// ready ones, counted once. False with *code when a host step failed.
bool DrawNewStep(FrameLoopRun& run, int64_t step, int64_t now, int* code) {
  AdvanceUndrawn(run, step - 1);
  const FrameTarget& t = *run.Target;
  const int count = t.SurfaceCount(t.Host);
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (!t.Surface(t.Host, i).Ready) continue;
    if (!DrawOn(run, i, first ? DrawKind::NewStep : DrawKind::Again, now, code)) return false;
    if (first) ++run.StepsDone;
    first = false;
  }
  SceneFramePresented();
  run.LastFrame = now;
  return true;
}

bool AnyReady(const FrameLoopRun& run) {
  const int count = run.Target->SurfaceCount(run.Target->Host);
  for (int i = 0; i < count; ++i)
    if (run.Target->Surface(run.Target->Host, i).Ready) return true;
  return false;
}

// Ready surfaces that do not show the current state draw it again: at once when they
// show nothing of it (new, resized, exposed), else when a frame may be drawn. *pending
// says whether one is left for later, *shown whether any surface drew.
bool DrawStale(FrameLoopRun& run, bool frameAllowed, int64_t now, bool* pending, bool* shown, int* code) {
  const FrameTarget& t = *run.Target;
  const int count = t.SurfaceCount(t.Host);
  *pending = false;
  bool drew = false;
  for (int i = 0; i < count; ++i) {
    const LoopSurface s = t.Surface(t.Host, i);
    if (!s.Ready || s.ShownStep == run.StepsDone || run.StepsDone == 0) continue;
    if (s.ShownStep >= 0 && !frameAllowed) {
      *pending = true;
      continue;
    }
    if (!DrawOn(run, i, DrawKind::Again, now, code)) return false;
    *shown = true;
    drew = drew || s.ShownStep >= 0;
  }
  if (drew) run.LastFrame = now;
  return true;
}

// The earliest of the times something can change without an event; -1: none.
int64_t EarliestOf(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}
}  // namespace

int64_t StepDueAt(int64_t start, int64_t step) { return start + (step - 1) * MicrosecondsPerSecond / StepsPerSecond; }

int64_t StepsDueBy(int64_t start, int64_t now) {
  if (now < start) return 0;
  // The n with floor((n - 1) * 1000000 / 60) <= now - start, counted: (n - 1) * 1000000
  // < 60 * (now - start + 1).
  return (StepsPerSecond * (now - start + 1) - 1) / MicrosecondsPerSecond + 1;
}

FrameLoopRun StartFrameLoop(const FrameTarget& target, const LoopOptions& options) {
  return FrameLoopRun{.Target = &target, .Options = options, .ClockStart = target.Now(target.Host), .ClockBase = 0,
                   .StepsDone = 0, .LastFrame = -1};
}

FrameStep StepFrameLoop(FrameLoopRun& run) {
  const FrameTarget& target = *run.Target;
  const LoopOptions& options = run.Options;
  FrameStep ended = {.Ended = true, .Code = 0, .AtOnce = false, .Until = -1};
  if (target.Stopped != nullptr && target.Stopped(target.Host) != 0) return ended;
  if (!target.Poll(target.Host, &ended.Code)) return ended;
  const int64_t now = target.Now(target.Host);
  const int64_t wanted = StepWanted(run, now);
  int64_t holdEnds = -1;
  const bool held = !options.Unpaced && Held(run, now, &holdEnds);
  const bool frameAllowed = GapOver(run, now) && !held;
  bool shown = false;
  if (wanted > run.StepsDone) {
    if (frameAllowed && AnyReady(run)) {
      if (!DrawNewStep(run, wanted, now, &ended.Code)) return ended;
      shown = true;
    } else {
      AdvanceUndrawn(run, wanted);
    }
  }
  bool pending = false;
  if (!DrawStale(run, frameAllowed, now, &pending, &shown, &ended.Code)) return ended;
  // Every frame shown counts, a step drawn again as well as a new one: with a long
  // --delay most frames show a step that fell due undrawn.
  if (shown && options.ShowFps && options.CountFps != nullptr) options.CountFps(double(now) / MicrosecondsPerSecond);

  FrameStep next = {.Ended = false, .Code = 0, .AtOnce = options.Unpaced && !Finished(run), .Until = -1};
  if (next.AtOnce) return next;
  if (!Finished(run)) next.Until = ClockDueAt(run, run.StepsDone + 1);
  if (pending) {
    if (held) next.Until = EarliestOf(next.Until, holdEnds);
    if (!GapOver(run, now)) next.Until = EarliestOf(next.Until, run.LastFrame + options.LeastGap);
  }
  return next;
}

int RunFrameLoop(const FrameTarget& target, const LoopOptions& options) {
  FrameLoopRun run = StartFrameLoop(target, options);
  for (;;) {
    const FrameStep step = StepFrameLoop(run);
    if (step.Ended) return step.Code;
    if (!step.AtOnce) target.Wait(target.Host, step.Until);
  }
}
