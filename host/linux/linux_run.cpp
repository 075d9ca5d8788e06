/*
 * Ties the parsed options to the shared scene start and frame loop. WaitForDisplay measures its
 * deadline on the same monotonic clock that the loop is given through Now, so times from the two
 * can be compared directly.
 */
#include "host/linux/linux_run.h"

#include <poll.h>
#include <time.h>

#include "common/fps_overlay.h"
#include "host/linux/stop_signal.h"
#include "host/scene_start.h"
#include "settings/settings.h"

namespace {
int64_t Now(void*) { return MonotonicMicroseconds(); }
int Stopped(void*) { return StopSignalReceived(); }
}  // namespace

int64_t MonotonicMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

short WaitForDisplay(int fd, short events, int64_t until) {
  pollfd ends[2] = {{fd, events, 0}, {StopSignalWakeFd(), POLLIN, 0}};
  const int64_t left = until < 0 ? -1 : until - MonotonicMicroseconds();
  // A deadline already passed becomes a wait of 0, so the descriptors are still polled once. For
  // 1250000 microseconds left, the limit is 1 s and 250000000 ns.
  const int64_t wait = left < 0 && until >= 0 ? 0 : left;
  const timespec limit = {time_t(wait / 1000000), long(wait % 1000000) * 1000};
  if (ppoll(ends, 2, until < 0 ? nullptr : &limit, nullptr) <= 0) return 0;
  // When only the stop signal's descriptor is ready, this is 0, the same answer as for a timeout.
  return ends[0].revents;
}

void StartLinuxScene(const LinuxOptions& options, uint32_t salt, int32_t width, int32_t height) {
  StartProgramScene({.Stored = DefaultSettings, .Flags = &options.Scene, .Seeded = options.Seeded,
                     .Seed = options.Seed, .Unseeded = {.Source = SeedSource::Clock, .Value = salt}, .Drawn = true,
                     .Width = width, .Height = height});
}

int RunLinuxFrameLoop(FrameTarget surfaces, const LinuxOptions& options) {
  StopSignalsToLoop();
  surfaces.Now = Now;
  surfaces.Stopped = Stopped;
  return RunFrameLoop(surfaces, {.Steps = options.Frames, .LeastGap = LinuxLeastGap(options),
                                 .ShowFps = options.ShowFps, .CountFps = CountFpsFrame, .DrawFps = DrawFpsOverlay});
}
