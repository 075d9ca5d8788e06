/*
 * Turns the target kind and two flags into the run's ending, without any X call.
 */
#include "host/x11/absent_window.h"

AbsentWindow AbsentWindowMeaning(HackTarget target, bool daemonNamed, bool seenFirst) {
  switch (target) {
    case HackTarget::Root: return daemonNamed ? AbsentWindow::AwaitStop : AbsentWindow::Failure;
    case HackTarget::WindowId: return seenFirst ? AbsentWindow::Ending : AbsentWindow::Failure;
    // No default label, so a compiler can warn when a new target is unhandled.
    case HackTarget::OwnWindow:
    case HackTarget::Wayland: break;
  }
  return AbsentWindow::Failure;
}
