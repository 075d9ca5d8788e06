// quillo-session-bus-probe: the watcher's D-Bus module driven line by line, for the
// session-bus tests. It opens the session bus, then reads commands on stdin and answers
// each with one line on stdout; what the module's callbacks tell comes as "event ..."
// lines whenever it arrives. Commands:
//   own              -> "own ours" | "own elsewhere" | "own failed: ERROR"
//   mutter           -> "mutter 1" | "mutter 0"  (the idle monitor is on the bus)
//   idle MS          -> "idle armed" | "idle failed: ERROR"
//   active           -> "active armed" | "active failed: ERROR"
//   stop             -> "stopped"  (both watches removed)
//   held             -> "held 1" | "held 0"
//   saver 1|0        -> "saver 1" | "saver 0"  (SetSaverActive)
//   lock             -> "lock watching L" | "lock unknown: ERROR"   (L: LockedHint)
// Events: "event idle", "event user-active", "event inhibit 1|0", "event activity",
// "event locked 1|0". The session bus gone: "gone", exit code 1; stdin closed: exit 0.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/wayland/session_bus.h"

namespace {
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}
void OnIdle(void*) { Say("event idle"); }
void OnActive(void*) { Say("event user-active"); }
void OnInhibit(bool held, void*) { Say(held ? "event inhibit 1" : "event inhibit 0"); }
void OnActivity(void*) { Say("event activity"); }
void OnLocked(bool locked, void*) { Say(locked ? "event locked 1" : "event locked 0"); }

void Run(const std::string& line) {
  std::string error;
  if (line == "own") {
    switch (OwnScreenSaverName(&error)) {
      case ScreenSaverService::Ours: Say("own ours"); break;
      case ScreenSaverService::Elsewhere: Say("own elsewhere"); break;
      case ScreenSaverService::Failed: Say("own failed: " + error); break;
    }
  } else if (line == "mutter") {
    Say(MutterIdleMonitorPresent() ? "mutter 1" : "mutter 0");
  } else if (line.rfind("idle ", 0) == 0) {
    Say(WatchMutterIdle(std::strtoull(line.c_str() + 5, nullptr, 10), &error) ? "idle armed" : "idle failed: " + error);
  } else if (line == "active") {
    Say(WatchMutterUserActive(&error) ? "active armed" : "active failed: " + error);
  } else if (line == "stop") {
    StopMutterWatches();
    Say("stopped");
  } else if (line == "held") {
    Say(InhibitHeld() ? "held 1" : "held 0");
  } else if (line == "saver 1" || line == "saver 0") {
    SetSaverActive(line == "saver 1");
    Say(line);
  } else if (line == "lock") {
    if (WatchSessionLock(&error) == LockWatch::Watching)
      Say("lock watching " + std::to_string(SessionLockedHint()));
    else
      Say("lock unknown: " + error);
  } else {
    Say("unknown command: " + line);
  }
}
}  // namespace

int main() {
  SessionBusCallbacks callbacks = {.IdleFired = OnIdle,
                                   .UserActive = OnActive,
                                   .InhibitChanged = OnInhibit,
                                   .ActivityRequested = OnActivity,
                                   .SessionLocked = OnLocked,
                                   .Context = nullptr};
  std::string error;
  if (!OpenSessionBus(callbacks, &error)) {
    Say("open failed: " + error);
    CloseSessionBus();
    return 1;
  }
  Say("ready");
  std::string pending;
  for (;;) {
    pollfd fds[1 + SessionBusMaxFds] = {{.fd = 0, .events = POLLIN, .revents = 0}};
    int n = 1 + SessionBusPollFds(fds + 1);
    if (poll(fds, static_cast<nfds_t>(n), SessionBusTimeoutMs()) < 0) continue;
    if (!DispatchSessionBus()) {
      Say("gone");
      CloseSessionBus();
      return 1;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) continue;
    char buffer[256];
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      Run(pending.substr(0, end));
      // A command's calls may have read messages meant for later.
      if (!DispatchSessionBus()) {
        Say("gone");
        CloseSessionBus();
        return 1;
      }
    }
  }
  CloseSessionBus();
  return 0;
}
