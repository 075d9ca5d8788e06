// What a hack makes of a target window that is not there. XScreenSaver's daemon destroys
// its window when it stops a hack, and a hack forked just as the daemon's graphics
// process ends may find that window gone with no stop signal ever to follow: the
// daemon's window missing is an ending, whenever the hack first looks. A window the user
// named by id that never existed is a mistake to report.
#pragma once
#include "common/linux_flags.h"

enum class AbsentWindow {
  Ending,   // exit 0, no line: the run is over
  Failure,  // exit 1, one line naming the window
};

// `target`: where the options send the hack; `daemonNamed`: the window came from
// $XSCREENSAVER_WINDOW (with --root); `seenFirst`: the window existed at the first look
// and vanished while the hack set up. The hack's own window and the screen's root are
// never a daemon's to take away: their absence is a failure.
AbsentWindow AbsentWindowMeaning(HackTarget target, bool daemonNamed, bool seenFirst);
