// A hack's target window that is not there: the daemon's window gone is the end of the
// run whenever the hack first looks (XScreenSaver may destroy it with no stop signal to
// follow); a window id the user gave that never existed is refused.
#include <gtest/gtest.h>

#include "host/absent_window.h"

namespace {

struct Case {
  const char* Why;
  HackTarget Target;
  bool DaemonNamed;
  bool SeenFirst;
  AbsentWindow Expected;
};

const char* Name(AbsentWindow a) { return a == AbsentWindow::Ending ? "ending" : "failure"; }

TEST(AbsentWindow, EndsOnlyWhereTheWindowWasNotTheHacksOwnToKeep) {
  const Case cases[] = {
      {"the daemon's window, gone before the first look", HackTarget::Root, true, false, AbsentWindow::Ending},
      {"the daemon's window, gone during set-up", HackTarget::Root, true, true, AbsentWindow::Ending},
      {"--root on the screen's root, which nobody destroys", HackTarget::Root, false, false, AbsentWindow::Failure},
      {"--root on the screen's root, an error naming it", HackTarget::Root, false, true, AbsentWindow::Failure},
      {"--window-id naming no window", HackTarget::WindowId, false, false, AbsentWindow::Failure},
      {"--window-id whose window was destroyed during set-up", HackTarget::WindowId, false, true, AbsentWindow::Ending},
      {"its own window destroyed during set-up", HackTarget::OwnWindow, false, true, AbsentWindow::Failure},
      {"--wayland, never an X window", HackTarget::Wayland, false, false, AbsentWindow::Failure},
  };
  for (const Case& c : cases) {
    const AbsentWindow got = AbsentWindowMeaning(c.Target, c.DaemonNamed, c.SeenFirst);
    EXPECT_EQ(got, c.Expected) << c.Why << ": expected " << Name(c.Expected) << ", got " << Name(got);
  }
}

}  // namespace
