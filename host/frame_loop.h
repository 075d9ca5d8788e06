// When the scene steps and when a surface draws, for every program that shows it: the
// Windows scene window, the X11 hack, the Wayland saver and the offscreen render tool.
// A host hands the loop its surfaces (poll, pace, make current, present, wait); the loop
// owns the clock, the hold after --frames, the frame-rate overlay, the stop-signal
// check and the pacing across several surfaces. Portable: tested natively against a
// fake clock and fake surfaces.
#pragma once
#include <cstdint>

#include "scene/scene_session.h"  // SceneViews: where a surface draws

// The scene's clock: 60 steps a second of wall time, whatever the display's refresh or
// the host's frame rate. Step 1 falls due when the loop starts, step n (n >= 1) at
// start + (n - 1) * 1000000 / 60 microseconds, rounded down.
constexpr int64_t StepsPerSecond = 60;
// After a stall (a suspended machine, a stopped process, a frame that took this many
// steps) the loop makes at most this many steps at once, then goes on from the present
// rather than running a burst.
constexpr int64_t MaxCatchUpSteps = 6;
// A surface that has presented and not become ready within this long is taken as not
// shown (an output the compositor does not draw): the others no longer wait for it.
constexpr int64_t StragglerMicroseconds = 100000;

// When step `step` (1, 2, ...) of a run started at `start` falls due, microseconds.
int64_t StepDueAt(int64_t start, int64_t step);
// How many steps have fallen due by `now` in a run started at `start`: 1 at start.
int64_t StepsDueBy(int64_t start, int64_t now);

// One surface as the host sees it at the moment of the question.
struct LoopSurface {
  bool Ready;            // it can draw now: configured, its last frame shown
  bool Waiting;          // it presented and the compositor has not shown that yet
  int64_t WaitingSince;  // with Waiting: when it presented, microseconds
  int64_t ShownStep;     // the step it last presented, as Present was told; -1 when it
                         // shows nothing of the current state (new, resized, exposed)
};

// What a host gives the loop, filled by name; a callback left out is null. Every callback
// gets `Host` back. Times are microseconds
// on one monotonic clock (the host's Now).
struct FrameTarget {
  void* Host = nullptr;
  int64_t (*Now)(void* host) = nullptr;
  // Handles every event already waiting, never blocks. False ends the run with *code:
  // a dismissal, a closed window, a lost connection (the host keeps its own line).
  bool (*Poll)(void* host, int* code) = nullptr;
  // The surfaces now; their number may change between polls (outputs come and go).
  int (*SurfaceCount)(void* host) = nullptr;
  LoopSurface (*Surface)(void* host, int index) = nullptr;
  // Makes the GL context current on surface `index`, with where it draws in *views.
  // False ends the run with 1 (the host keeps its own line).
  bool (*MakeCurrent)(void* host, int index, SceneViews* views) = nullptr;
  // Shows what was drawn on surface `index`, which now shows step `step`. False ends
  // the run with 1.
  bool (*Present)(void* host, int index, int64_t step, int64_t now) = nullptr;
  // Blocks until an input or event may have arrived, a stop signal, or `until` has
  // passed; until < 0: no time limit. Only RunFrameLoop calls it: null on a host that
  // calls StepFrameLoop itself.
  void (*Wait)(void* host, int64_t until) = nullptr;
  // A stop signal's number, 0 while none came; null on a host without them.
  int (*Stopped)(void* host) = nullptr;
};

struct LoopOptions {
  int64_t Steps = 0;    // --frames N: N steps, the last shown until the run ends; 0: no end
  int64_t LeastGap = 0; // --delay: the least microseconds between two frames; 0: at every step
  bool ShowFps = false; // --fps: the frame rate drawn over each surface's frame
  bool Unpaced = false; // no clock: every step drawn at once, one after another (the
                        // offscreen tools, where frame N is step N)
  // With ShowFps, the overlay's two steps (CountFpsFrame and DrawFpsOverlay of
  // common/fps_overlay.h on the Linux hosts): one count per frame shown (a new step or
  // the current one drawn again) at its time in seconds, one draw over each surface's
  // frame in the size of its last view. Either null: no overlay (the Windows build,
  // which links no GL of its own).
  void (*CountFps)(double seconds) = nullptr;
  void (*DrawFps)(int width, int height) = nullptr;
};

// A run of the loop between its steps; the host keeps it. Filled by StartFrameLoop.
struct FrameLoopRun {
  const FrameTarget* Target;  // the host's callbacks; must outlive the run
  LoopOptions Options;        // as given
  int64_t ClockStart;         // when step ClockBase + 1 fell due (the start, or the end of a stall)
  int64_t ClockBase;          // steps the clock had counted at ClockStart, less one
  int64_t StepsDone;          // the scene's state is that after this many steps
  int64_t LastFrame;          // when the newest frame was first drawn; -1 before the first
};

// What one step of the loop left to do.
struct FrameStep {
  bool Ended;     // the run is over, with Code: Poll's, 1 after a failed MakeCurrent or
                  // Present, 0 after a stop signal (the host then ends by that signal)
  int Code;
  bool AtOnce;    // Unpaced with steps left: step again without waiting
  int64_t Until;  // otherwise: step again at this time (the next step due, the end of
                  // LeastGap or of a straggler's hold) or at the next event, whichever
                  // comes first; -1: at the next event only (nothing left to step)
};

// A run starting now (target.Now): no step done, the first due at once.
FrameLoopRun StartFrameLoop(const FrameTarget& target, const LoopOptions& options);
// One pass of the loop, never blocking: the stop signal checked, Poll, then the steps
// due and the frames that may be drawn, as below. A host driven by the platform's timer
// calls it at each tick or event; a host that waits itself calls target.Wait(Until).
// - Each step advances the scene once: the last step due is drawn (DrawSceneFrame on the
//   first surface that draws it, DrawSceneAgain on the others, SceneFramePresented once),
//   and steps due before it advance the state without drawing.
// - A surface draws at most once per step and no sooner than LeastGap after the last
//   frame; a surface that waits less than StragglerMicroseconds holds the frame for the
//   others; a ready surface whose ShownStep is not the newest step draws it again (at
//   once when ShownStep is -1, else under the same LeastGap and hold as a new frame).
// - A step no surface can draw (none ready, LeastGap not passed, a surface holding) still
//   advances at its time, undrawn: the steps follow the clock, the frames what can be shown.
// - After Steps steps nothing advances: stale surfaces draw the last state again, and
//   Until is -1.
// - With ShowFps every pass that shows a frame on any surface counts one frame.
FrameStep StepFrameLoop(FrameLoopRun& run);
// The waiting loop of the present hosts: StartFrameLoop, then StepFrameLoop and
// target.Wait(Until) (none with AtOnce) until a step ends the run; its Code.
int RunFrameLoop(const FrameTarget& target, const LoopOptions& options);
