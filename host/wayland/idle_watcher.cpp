#include "host/wayland/idle_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/escape_controls.h"
#include "host/linux/child_process.h"
#include "host/linux/claim_file.h"
#include "host/linux/linux_run.h"
#include "host/linux/stop_signal.h"
#include "host/wayland/idle_notify.h"
#include "host/wayland/idle_rules.h"
#include "host/wayland/session_bus.h"

namespace {
// Where the lock stands while a saver shows.
enum class LockStage {
  Off,        // no --lock-after, or this saver's lock is over (locked, or failed)
  Shown,      // lock-after counts once the saver tells that every output shows it
  Due,        // the lock command runs at LockAt
  Running,    // the lock command runs
  AwaitHint,  // loginctl returned 0: the saver ends once logind reports the lock
};

struct WatcherModule {
  LinuxOptions Options = {};
  std::string Program;                  // this program's own file, for the saver
  std::string LockCommand;              // --lock-command, else the default
  IdleProtocol Protocol = IdleProtocol::None;  // the compositor's idle timer, when offered
  bool Mutter = false;                  // else GNOME's idle monitor on the session bus counts
  bool Bus = false;                     // the session bus is open
  bool BusIdle = false;                 // the monitor's idle watch fired since the last look
  int64_t RearmedAt = 0;                // GNOME: monotonic milliseconds from which the idle
                                        // time is counted again (Rearm); 0: none
  ChildProcess Saver = {0, -1};         // the saver while it runs
  int SaverShown = -1;                  // the pipe on which it tells that it shows; -1: none
  bool SaverEnding = false;             // the watcher asked it to end: its end is no failure
  ChildProcess Locker = {0, -1};        // the lock command while it runs (may outlive the saver)
  bool LockerForSaver = false;          // the running lock command is the shown saver's
  LockStage Lock = LockStage::Off;
  int64_t LockAt = 0;                   // monotonic milliseconds, for Due
};
WatcherModule Watcher;

int64_t NowMs() { return MonotonicMicroseconds() / 1000; }

void Say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

ChildStatus StatusOf(const ChildEnd& end) { return {end.Exited, end.Code, end.Signal, SignalName(end.Signal)}; }

int64_t IdleMs() { return int64_t(Watcher.Options.IdleSeconds) * 1000; }

// The idle time again from now (an inhibit released, SimulateUserActivity). The
// compositor's timers are armed anew. GNOME's monitor counts only from the last input,
// and an idle watch added now would fire at once in a session idle that long already,
// so one timer runs the idle time from now, and then the monitor tells whether input
// came in between (RearmedIdleOver).
void Rearm() {
  if (Watcher.Mutter) Watcher.RearmedAt = NowMs();
  else ArmIdleNotify(uint32_t(IdleMs()));
}

// GNOME, once the idle time from Rearm has passed: whether no input came since. With
// input since, the monitor's own idle watch fires the idle time after it.
bool RearmedIdleOver() {
  const int64_t since = NowMs() - Watcher.RearmedAt;
  Watcher.RearmedAt = 0;
  // The monitor's clock and ours may stand a few milliseconds apart.
  return MutterIdleMilliseconds() + 50 >= since;
}

// Shortens a poll's `*timeout` (-1: none) to what is left until `at` (monotonic ms).
void WakeBy(int64_t at, int* timeout) {
  const int64_t left = at - NowMs();
  const int due = left > 0 ? int(left < 86400000 ? left : 86400000) : 0;
  if (*timeout < 0 || due < *timeout) *timeout = due;
}

void EndSaverSoon() {
  if (Watcher.Saver.Pid == 0 || Watcher.SaverEnding) return;
  SignalChild(Watcher.Saver, SIGTERM);
  Watcher.SaverEnding = true;
}

void StartSaver() {
  if (Watcher.Saver.Pid != 0) return;
  if (Watcher.Bus && InhibitHeld()) return;
  std::string error;
  int shown[2];
  if (pipe2(shown, O_CLOEXEC) != 0) {
    Say(std::string("quillomarent: cannot start the saver: pipe: ") + strerror(errno));
    return;
  }
  const bool started = StartChild(Watcher.Program, SaverCommandLine(Watcher.Options, Watcher.Program, HandedDownFd),
                                  &Watcher.Saver, &error, shown[1]);
  close(shown[1]);
  if (!started) {
    close(shown[0]);
    Say("quillomarent: cannot start the saver " + EscapeControls(Watcher.Program) + ": " + error);
    return;
  }
  Watcher.SaverShown = shown[0];
  Watcher.SaverEnding = false;
  if (Watcher.Bus) SetSaverActive(true);
  Watcher.Lock = Watcher.Options.LockAfterGiven ? LockStage::Shown : LockStage::Off;
}

// The saver's pipe turned readable: its line once every output shows it, or its end
// (a saver that failed before it showed). Lock-after counts from the line.
void SaverShownOrGone() {
  char line[8];
  const ssize_t got = read(Watcher.SaverShown, line, sizeof line);
  close(Watcher.SaverShown);
  Watcher.SaverShown = -1;
  if (got <= 0 || Watcher.Lock != LockStage::Shown) return;
  Watcher.Lock = LockStage::Due;
  Watcher.LockAt = NowMs() + int64_t(Watcher.Options.LockAfterSeconds) * 1000;
}

void StartLock() {
  std::string error;
  Watcher.Lock = LockStage::Off;
  // A lock command of an earlier saver still running (a slow loginctl) is left to end.
  if (Watcher.Locker.Pid != 0) return;
  if (!StartChild("/bin/sh", {"sh", "-c", Watcher.LockCommand}, &Watcher.Locker, &error)) {
    Say("quillomarent: the lock command '" + EscapeControls(Watcher.LockCommand) + "' cannot start: " + error +
        "; the saver stays");
    return;
  }
  Watcher.LockerForSaver = true;
  Watcher.Lock = LockStage::Running;
}

void SaverEnded() {
  const ChildEnd end = ReapChild(&Watcher.Saver);
  if (Watcher.SaverShown >= 0) close(Watcher.SaverShown);
  Watcher.SaverShown = -1;
  if (!Watcher.SaverEnding) Say(SaverEndLine(StatusOf(end)));
  Watcher.SaverEnding = false;
  if (Watcher.Bus) SetSaverActive(false);
  Watcher.Lock = LockStage::Off;
  Watcher.LockerForSaver = false;
}

void LockerEnded() {
  const ChildEnd end = ReapChild(&Watcher.Locker);
  const bool forSaver = Watcher.LockerForSaver && Watcher.Saver.Pid != 0;
  Watcher.LockerForSaver = false;
  if (!forSaver) return;
  if (!end.Exited || end.Code != 0) {
    Say(LockFailureLine(Watcher.LockCommand, StatusOf(end)));
    Watcher.Lock = LockStage::Off;
    return;
  }
  if (LockDoneOnLockedHint(Watcher.LockCommand) && SessionLockedHint() != 1) {
    Watcher.Lock = LockStage::AwaitHint;
    return;
  }
  Watcher.Lock = LockStage::Off;
  EndSaverSoon();
}

void OnIdleFired(void*) { Watcher.BusIdle = true; }
void OnInhibitChanged(bool held, void*) {
  // A released inhibit counts the idle time again from its release.
  if (!held) Rearm();
}
void OnActivityRequested(void*) {
  EndSaverSoon();
  Rearm();
}
void OnSessionLocked(bool locked, void*) {
  if (locked && Watcher.Lock == LockStage::AwaitHint) {
    Watcher.Lock = LockStage::Off;
    EndSaverSoon();
  }
}

// The program's own file: the saver is this same build, whatever PATH holds.
std::string OwnProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "/proc/self/exe";
  path[n] = '\0';
  return path;
}

// The first idle source the session offers, or a line naming what was looked for.
bool ChooseSource(std::string* error) {
  Watcher.Protocol = IdleNotifyProtocol();
  if (Watcher.Protocol != IdleProtocol::None) return true;
  if (Watcher.Bus && MutterIdleMonitorPresent()) {
    Watcher.Mutter = true;
    return WatchMutterIdle(uint64_t(Watcher.Options.IdleSeconds) * 1000u, error);
  }
  *error = std::string("quillomarent: no idle source in this session: the compositor offers neither ") +
           IdleProtocolName(IdleProtocol::ExtIdleNotifier) + " nor " + IdleProtocolName(IdleProtocol::KdeIdle) +
           (Watcher.Bus ? ", and org.gnome.Mutter.IdleMonitor is not on the session bus"
                        : ", and there is no session bus for org.gnome.Mutter.IdleMonitor");
  return false;
}

int Finish(int code) {
  if (Watcher.Saver.Pid != 0) EndChild(&Watcher.Saver, 3000);
  if (Watcher.SaverShown >= 0) close(Watcher.SaverShown);
  Watcher.SaverShown = -1;
  // A running lock command is the user's lock coming up: it is left to run.
  if (Watcher.Locker.Fd >= 0) close(Watcher.Locker.Fd);
  Watcher.Locker = {0, -1};
  CloseSessionBus();
  CloseIdleNotify();
  ReleaseClaim();
  return code;
}

// One round: every source of events in one poll, then what came.
bool Round(int* code) {
  pollfd fds[6 + SessionBusMaxFds];
  int n = 0;
  fds[n++] = {PrepareIdleNotify(), POLLIN, 0};
  fds[n++] = {StopSignalWakeFd(), POLLIN, 0};
  const int saverAt = Watcher.Saver.Fd >= 0 ? n : -1;
  if (saverAt >= 0) fds[n++] = {Watcher.Saver.Fd, POLLIN, 0};
  const int shownAt = Watcher.SaverShown >= 0 ? n : -1;
  if (shownAt >= 0) fds[n++] = {Watcher.SaverShown, POLLIN, 0};
  const int lockerAt = Watcher.Locker.Fd >= 0 ? n : -1;
  if (lockerAt >= 0) fds[n++] = {Watcher.Locker.Fd, POLLIN, 0};
  if (Watcher.Bus) n += SessionBusPollFds(fds + n);
  int timeout = Watcher.Bus ? SessionBusTimeoutMs() : -1;
  if (Watcher.Lock == LockStage::Due) WakeBy(Watcher.LockAt, &timeout);
  if (Watcher.RearmedAt != 0) WakeBy(Watcher.RearmedAt + IdleMs(), &timeout);
  const int ready = poll(fds, nfds_t(n), timeout);
  IdleNotifyEvents events = {};
  if (ready < 0 && errno != EINTR) {
    FinishIdleNotify(false, &events);
    Say("quillomarent: poll failed");
    *code = 1;
    return false;
  }
  if (!FinishIdleNotify(ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0, &events)) {
    Say(IdleNotifyEndLine());
    *code = 1;
    return false;
  }
  if (StopSignalReceived() != 0) {
    *code = 0;
    return false;
  }
  if (Watcher.Bus && !DispatchSessionBus()) {
    CloseSessionBus();
    Watcher.Bus = false;
    if (Watcher.Mutter) {
      Say("quillomarent: lost the session bus, where GNOME's idle monitor was");
      *code = 1;
      return false;
    }
    Say("quillomarent: lost the session bus: inhibits made over D-Bus no longer count");
  }
  if (shownAt >= 0 && fds[shownAt].revents != 0) SaverShownOrGone();
  if (saverAt >= 0 && fds[saverAt].revents != 0) SaverEnded();
  if (lockerAt >= 0 && fds[lockerAt].revents != 0) LockerEnded();
  if (Watcher.Lock == LockStage::Due && NowMs() >= Watcher.LockAt) StartLock();
  if (Watcher.RearmedAt != 0 && NowMs() >= Watcher.RearmedAt + IdleMs() && RearmedIdleOver()) StartSaver();
  if (events.Idled || Watcher.BusIdle) StartSaver();
  Watcher.BusIdle = false;
  return true;
}
}  // namespace

int RunIdleWatcher(const LinuxOptions& options) {
  Watcher.Options = options;
  Watcher.LockCommand = options.LockCommand != nullptr ? options.LockCommand : DefaultLockCommand;
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') {
    Say("quillomarent: --idle watches a Wayland session, and WAYLAND_DISPLAY is not set: in an X11 session "
        "XScreenSaver's daemon starts the saver (quillomarent --root)");
    return 1;
  }
  std::string error;
  const std::string claim = WatcherClaimPath(display, std::getenv("XDG_RUNTIME_DIR"));
  int holder = 0;
  if (!claim.empty()) switch (ClaimFile(claim, &holder, &error)) {
      case Claim::Taken: Say(SecondWatcherLine(holder, claim)); return 1;
      case Claim::Failed: Say("quillomarent: cannot open " + EscapeControls(claim) + ": " + error); return Finish(1);
      case Claim::Held: break;
    }
  if (!OpenIdleNotify(&error)) {
    Say(error);
    return Finish(1);
  }
  const SessionBusCallbacks callbacks = {OnIdleFired, nullptr, OnInhibitChanged, OnActivityRequested, OnSessionLocked,
                                         nullptr};
  std::string busError;
  Watcher.Bus = OpenSessionBus(callbacks, &busError);
  if (!ChooseSource(&error)) {
    Say(error);
    return Finish(1);
  }
  std::string service = "no session bus";
  if (Watcher.Bus) switch (OwnScreenSaverName(&error)) {
      case ScreenSaverService::Ours: service = "org.freedesktop.ScreenSaver served here"; break;
      case ScreenSaverService::Elsewhere: service = "org.freedesktop.ScreenSaver is another program's"; break;
      case ScreenSaverService::Failed:
        Say(error);
        service = "org.freedesktop.ScreenSaver not served";
        break;
    }
  if (options.Verbose)
    Say(std::string("quillomarent: idle source: ") +
        (Watcher.Mutter ? "org.gnome.Mutter.IdleMonitor" : IdleProtocolName(Watcher.Protocol)) + ", the saver after " +
        std::to_string(options.IdleSeconds) + " s without input; " + service);
  if (options.LockAfterGiven && LockDoneOnLockedHint(Watcher.LockCommand) &&
      (!Watcher.Bus || WatchSessionLock(&error) == LockWatch::Unknown))
    Say((Watcher.Bus ? error : "quillomarent: no session bus") +
        "; after '" + EscapeControls(Watcher.LockCommand) + "' the saver stays until input");
  Watcher.Program = OwnProgram();
  // GNOME's idle watch is armed already (ChooseSource).
  if (!Watcher.Mutter) ArmIdleNotify(uint32_t(IdleMs()));
  StopSignalsToLoop();
  int code = 0;
  while (Round(&code)) {
  }
  return Finish(code);
}
