// What both Linux hosts do alike around their surfaces: the monotonic clock, the wait
// on a display connection that a stop signal also ends, the scene's start from the
// program's flags, and the frame loop run with the run's flags. POSIX only; no display's
// headers, so neither host's code is here.
#pragma once
#include <cstdint>

#include "host/frame_loop.h"
#include "host/linux/linux_flags.h"

// CLOCK_MONOTONIC in microseconds: the frame loop's clock on both hosts.
int64_t MonotonicMicroseconds();
// Blocks until the descriptor `fd` (a display connection) has one of `events`, a stop
// signal has been recorded (StopSignalWakeFd), or MonotonicMicroseconds reaches `until`
// (until < 0: no time limit; a time passed: no wait). The descriptor's revents; 0 when
// the time ran out, a stop signal woke it or poll failed.
short WaitForDisplay(int fd, short events, int64_t until);
// The program's flags (stored settings: none on Linux, so an empty store's), the seed
// rule with `salt` mixed into the clock's seed without --seed (a window id, a process
// id), and set-up in a drawable of width x height: StartProgramScene. The GL context
// current; once per run.
void StartLinuxScene(const LinuxOptions& options, uint32_t salt, int32_t width, int32_t height);
// Set-up is over (StopSignalsToLoop); then RunFrameLoop on the host's surfaces with the
// monotonic clock, the stop signals, --frames, --delay (LinuxLeastGap) and --fps with
// the overlay. `surfaces` gives Host, Poll, SurfaceCount, Surface, MakeCurrent, Present
// and Wait; its Now and Stopped are not used. The loop's code.
int RunLinuxFrameLoop(FrameTarget surfaces, const LinuxOptions& options);
