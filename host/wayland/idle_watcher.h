// The idle watcher, `quillomarent --idle SECONDS`: a long-running process of the user's
// Wayland session that shows the saver (this same program with --wayland and the same
// settings, as a child process) once the session has had no input for SECONDS, and
// waits again when it ends. The compositor or GNOME's idle monitor counts the idle time:
// between events the watcher sleeps in one poll, with no timer but the lock's and, on
// GNOME, one for the idle time from an inhibit's release. Inhibits over D-Bus hold the
// saver back, and once released the idle time counts from the release; --lock-after
// runs the lock command while the saver shows and keeps the saver up until the lock is
// on the screen.
#pragma once
#include "host/linux/linux_flags.h"

// Runs the watcher with parsed options (IdleGiven); StartSceneProcess and
// WatchStopSignals have run. Returns the exit code for EndProcess:
// - 1 with one line when WAYLAND_DISPLAY is unset (an X11 session, XScreenSaver's), when
//   another watcher holds the session, when the session offers no idle source, when the
//   compositor cannot be reached or goes, or when GNOME's session bus goes;
// - 0 after a stop signal (EndProcess then ends the process by it), once a running saver
//   has been ended.
// A saver that fails gives one line with its status; a lock command that fails, one line.
int RunIdleWatcher(const LinuxOptions& options);
