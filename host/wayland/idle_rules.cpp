/*
 * Makes the idle watcher's strings and yes-or-no decisions from plain values, touching no process,
 * file or connection. The watcher starts each saver with SaverCommandLine, and when a child ends
 * it turns the ChildStatus into a message through SaverEndLine or LockFailureLine, which share
 * HowItEnded. WatcherClaimPath is needed earlier, before the watcher opens its idle connection.
 * Nothing is kept between calls.
 */
#include "host/wayland/idle_rules.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "common/escape_controls.h"
#include "host/wayland/wayland_rules.h"

namespace {
std::string Integer(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return text;
}
// %.17g reads back as the same double; the flags keep single precision either way.
std::string Fraction(double value) {
  // Sign, 17 digits, point and a three-digit exponent take at most 24 characters, so 40 are
  // enough.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
std::string HowItEnded(const ChildStatus& status) {
  if (status.Exited) return "ended with exit code " + Integer(status.Code);
  std::string line = "was killed by signal " + Integer(status.Signal);
  if (!status.SignalName.empty()) line += " (" + status.SignalName + ")";
  return line;
}
}  // namespace

std::vector<std::string> SaverCommandLine(const LinuxOptions& o, const std::string& program, int shownFd) {
  std::vector<std::string> line = {program,
                                   "--wayland",
                                   "--no-settings-file",
                                   "--shown-fd",
                                   Integer(shownFd),
                                   "--main-colour",
                                   Integer(o.Scene.MainColour),
                                   "--change-rate",
                                   Fraction(o.Scene.ChangeRate),
                                   "--coverage",
                                   Fraction(o.Scene.Coverage),
                                   "--spawn-points",
                                   Integer(o.Scene.SpawnPoints)};
  if (o.Seeded) line.insert(line.end(), {"--seed", Integer(o.Seed)});
  // Left out when not given, so the saver applies its own default.
  if (o.DelayGiven) line.insert(line.end(), {"--delay", Integer(o.DelayMicroseconds)});
  if (o.Frames > 0) line.insert(line.end(), {"--frames", Integer(o.Frames)});
  if (o.ShowFps) line.push_back("--fps");
  return line;
}

std::string SaverEndLine(const ChildStatus& status) {
  // The watcher's Say prints nothing for an empty line.
  if (status.Exited && status.Code == 0) return "";
  return "quillomarent: the saver " + HowItEnded(status) + "; waiting for the next idle time";
}

std::string LockFailureLine(const std::string& command, const ChildStatus& status) {
  const std::string what = "quillomarent: the lock command '" + EscapeControls(command) + "' ";
  // The shell's code for a command it cannot find or run.
  if (status.Exited && (status.Code == 127 || status.Code == 126))
    return what + "cannot start (exit code " + Integer(status.Code) + "); the saver stays";
  const std::string how = status.Exited ? "failed with exit code " + Integer(status.Code) : HowItEnded(status);
  return what + how + "; the saver stays";
}

// Cuts out the first word, then its folder: "/usr/bin/loginctl lock-session" gives "loginctl". The
// match is exact and looks no further, so "env loginctl lock-session" is judged by its exit code
// instead.
bool LockDoneOnLockedHint(const std::string& command) {
  const size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const size_t end = command.find_first_of(" \t", start);
  const std::string first = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t slash = first.rfind('/');
  return first.substr(slash == std::string::npos ? 0 : slash + 1) == "loginctl";
}

std::string WatcherClaimPath(const char* display, const char* runtimeDir) {
  const std::string socket = WaylandSocketPath(display, runtimeDir);
  const size_t slash = socket.rfind('/');
  // A path that ends in a slash names no socket, so it gives no claim either.
  if (socket.empty() || slash == std::string::npos || slash + 1 == socket.size()) return "";
  // The socket /run/user/1000/wayland-0 gives /run/user/1000/quillomarent-idle-wayland-0.lock.
  // With the socket's name in it, two compositors sharing a runtime folder get separate claims.
  return socket.substr(0, slash + 1) + "quillomarent-idle-" + socket.substr(slash + 1) + ".lock";
}

std::string SecondWatcherLine(int pid, const std::string& claimPath) {
  std::string line = "quillomarent: a watcher already runs in this session: ";
  line += pid > 0 ? "process " + Integer(pid) + " (" + EscapeControls(claimPath) + ")" : EscapeControls(claimPath);
  return line;
}
