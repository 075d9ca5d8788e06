// What a hack makes of a target window that is not there. XScreenSaver's daemon destroys
// its windows when it stops its hacks, before it sends them SIGTERM one screen after the
// other, and it logs any ending of a hack's own, even exit 0, as abnormal: the daemon's
// window missing means its stop signal is coming, whenever the hack first looks. A
// window the user named by id that never existed is a mistake to report.
#pragma once
#include "host/linux/linux_flags.h"

enum class AbsentWindow {
  AwaitStop,  // no line; the run ends by the stop signal that follows (AwaitStopSignal)
  Ending,     // exit 0, no line: the run is over
  Failure,    // exit 1, one line naming the window
};

// `target`: where the options send the hack; `daemonNamed`: the window came from
// $XSCREENSAVER_WINDOW (with --root); `seenFirst`: the window existed at the first look
// and vanished while the hack set up. The hack's own window and the screen's root are
// never a daemon's to take away: their absence is a failure.
AbsentWindow AbsentWindowMeaning(HackTarget target, bool daemonNamed, bool seenFirst);
