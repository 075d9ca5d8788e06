// The stop signals of quillomarent's hosts, SIGTERM and SIGINT, taken by one thread of
// their own. During set-up a stop signal ends the process at once, by that signal; once
// the frame loop runs it is recorded and wakes the loop, which releases everything and
// then ends the process by it (EndProcess), as XScreenSaver's daemon and other Unix
// programs expect of a program they stop. POSIX threads and signals: native only.
#pragma once
#include <string>

// Blocks SIGTERM and SIGINT for the process (every thread started later inherits the
// mask, Mesa's among them) and starts the thread that takes them, in set-up mode. Call
// before any X or GL step. False, with one line in *error, when the wake pipe or the
// thread cannot be made.
bool WatchStopSignals(std::string* error);
// Set-up is over: from now on a stop signal is recorded and wakes the loop instead of
// ending the process at once.
void StopSignalsToLoop();
// The stop signal recorded since StopSignalsToLoop, 0 when none.
int StopSignalReceived();
// A descriptor that turns readable once a stop signal has been recorded, for poll.
int StopSignalWakeFd();
// Ends the process once everything is released: by the recorded stop signal when there
// is one (its default action, re-raised), else by exit(status).
[[noreturn]] void EndProcess(int status);
// Waits for a stop signal, in set-up or in the loop, and ends the process by it. A parent
// process that has gone will send none: exit 0 when it went before this call, and the
// kernel's SIGTERM ends the process when it goes meanwhile. A parent that ended before
// WatchStopSignals ran is seen only when pid 1 adopted the process, not a subreaper.
[[noreturn]] void AwaitStopSignal();
