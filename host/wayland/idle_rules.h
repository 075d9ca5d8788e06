// The idle watcher's decisions that need no connection and no process: the saver's
// command line, the lines it writes about its children, which lock commands are done
// when logind reports the lock, and where a session's one watcher marks itself. Tested
// natively.
#pragma once
#include <string>
#include <vector>

#include "host/linux/linux_flags.h"

// The saver's command line: `program`, then --wayland, --no-settings-file (the watcher's
// settings are the file's and its command line's already), --shown-fd `shownFd` (where
// it tells the watcher that it shows: lock-after counts from then) and every setting the
// watcher runs with (the four scene settings always, each in a form that reads back as
// the same value; --seed, --delay, --frames and --fps when given), never the watcher's
// own flags.
std::vector<std::string> SaverCommandLine(const LinuxOptions& options, const std::string& program, int shownFd);

// How a child process ended, as waitid reports it.
struct ChildStatus {
  bool Exited;            // by exit (Code), else by a signal (Signal)
  int Code;               // the exit code
  int Signal;             // the signal's number
  std::string SignalName; // its name, "SIGKILL"; empty: unknown
};
// The line for a saver that ended by itself: "" for exit code 0 (input, its surfaces
// closed), else "quillomarent: the saver ended with exit code 1" or "quillomarent: the
// saver was killed by signal 9 (SIGKILL)", then "; waiting for the next idle time".
std::string SaverEndLine(const ChildStatus& status);
// The line for a lock command that did not lock: "quillomarent: the lock command 'CMD'
// failed with exit code 1; the saver stays" (127 from the shell: "cannot start"; a
// signal as SaverEndLine names it). The command escaped as EscapeControls does.
std::string LockFailureLine(const std::string& command, const ChildStatus& status);
// The lock command's end that counts as locked: for `loginctl ...` (its first word, by
// name or path) logind's LockedHint, since loginctl returns before the locker shows;
// for any other, its exit code 0 (swaylock -f returns once its lock shows).
bool LockDoneOnLockedHint(const std::string& command);

// The file that a session's watcher holds locked: next to the compositor's socket
// (WaylandSocketPath), "quillomarent-idle-<socket name>.lock". Empty when the socket
// has no path.
std::string WatcherClaimPath(const char* display, const char* runtimeDir);
// "quillomarent: a watcher already runs in this session: process 123 (FILE)"; a
// pid of 0 or less (the file unreadable) leaves "process N" out.
std::string SecondWatcherLine(int pid, const std::string& claimPath);
