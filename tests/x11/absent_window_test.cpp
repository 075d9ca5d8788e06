// A hack's target window that is not there: the daemon's window gone means its stop
// signal is coming, whenever the hack first looks; a window the user gave that went during
// set-up ends the run; a window id the user gave that never existed is refused.
#include <gtest/gtest.h>

#include "host/x11/absent_window.h"

namespace {

struct Case {
  const char* Why;
  HackTarget Target;
  bool DaemonNamed;
  bool SeenFirst;
  AbsentWindow Expected;
};

const char* Name(AbsentWindow a) {
  switch (a) {
    case AbsentWindow::AwaitStop: return "await the stop signal";
    case AbsentWindow::Ending: return "ending";
    case AbsentWindow::Failure: return "failure";
  }
  return "?";
}

TEST(AbsentWindow, EndsOnlyWhereTheWindowWasNotTheHacksOwnToKeep) {
  const Case cases[] = {
      {"the daemon's window, gone before the first look", HackTarget::Root, true, false, AbsentWindow::AwaitStop},
      {"the daemon's window, gone during set-up or a run", HackTarget::Root, true, true, AbsentWindow::AwaitStop},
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
