// The idle watcher's own connection to $WAYLAND_DISPLAY: the first seat and one idle
// timer that the compositor counts, through ext_idle_notifier_v1 where it is offered, else
// org_kde_kwin_idle. No surface and no EGL: a watcher that waits costs the compositor
// nothing, and the compositor's idle inhibitors (a video player's zwp_idle_inhibitor_v1)
// hold both timers back. Nothing here exits the process or prints.
#pragma once
#include <cstdint>
#include <string>

enum class IdleProtocol {
  None,             // neither is offered (weston, mutter)
  ExtIdleNotifier,  // ext_idle_notifier_v1 (KWin 5.27, newer wlroots desktops)
  KdeIdle,          // org_kde_kwin_idle (sway 1.7, KWin)
};
// The protocol's interface name, "ext_idle_notifier_v1"; "" for None.
const char* IdleProtocolName(IdleProtocol protocol);

// What came since the last ReadIdleNotify.
struct IdleNotifyEvents {
  bool Idled;    // the timer ran out: SECONDS without input
  bool Resumed;  // input again after an idle
};

// Connects (the library's log kept off stderr) and reads the globals and the seat. False,
// with one line in *error for a display that cannot be reached or does not answer; call
// CloseIdleNotify afterwards either way. A compositor with neither idle protocol, or no
// seat for them to time, is no failure here: IdleNotifyProtocol says None.
bool OpenIdleNotify(std::string* error);
IdleProtocol IdleNotifyProtocol();
// A new timer of `milliseconds` in place of any earlier one: the compositor sends Idled
// once that long has passed without input, counted from now at the earliest. Needs a
// protocol other than None.
void ArmIdleNotify(uint32_t milliseconds);
// Flushes the requests and readies the connection for a read; the descriptor to poll for
// reading. Every call is followed by one FinishIdleNotify.
int PrepareIdleNotify();
// Reads the socket when poll found it `readable` (else gives the read up) and handles what
// came into *events. False when the connection is lost or the compositor refused a
// request; IdleNotifyEndLine then says which.
bool FinishIdleNotify(bool readable, IdleNotifyEvents* events);
const std::string& IdleNotifyEndLine();
// Releases the timer, the seat and the connection; safe after any failure.
void CloseIdleNotify();
