// The idle watcher's D-Bus side, over libsystemd's sd-bus: on the session bus GNOME's
// idle monitor (org.gnome.Mutter.IdleMonitor), the org.freedesktop.ScreenSaver service
// where no other program owns that name, and GNOME's session-manager idle inhibit; on
// the system bus logind's LockedHint of this session. Method calls to other programs wait
// at most 2 s; everything that arrives (signals, calls to our service, replies) is
// handled in DispatchSessionBus, which runs the callbacks. One connection per bus per
// process; nothing here prints or exits: each failure gives one line in *error, starting
// "quillomarent: " as the program's other lines do.
#pragma once
#include <poll.h>

#include <cstdint>
#include <string>

// What the buses tell the watcher. Each runs inside DispatchSessionBus; any may be null.
struct SessionBusCallbacks {
  void (*IdleFired)(void* context);                // the idle watch of WatchMutterIdle fired
  void (*UserActive)(void* context);               // the user-active watch fired: input came
  void (*InhibitChanged)(bool held, void* context);  // InhibitHeld() changed to `held`
  void (*ActivityRequested)(void* context);        // a client called SimulateUserActivity
  void (*SessionLocked)(bool locked, void* context);  // logind's LockedHint changed
  void* Context;                                   // handed back to each callback
};

// Connects to the session bus ($DBUS_SESSION_BUS_ADDRESS) and follows the bus's
// NameOwnerChanged (callers leaving, GNOME's session manager coming and going) and, when
// org.gnome.SessionManager is on the bus, its idle inhibit. False with one line in *error
// when there is no session bus or it refuses; call CloseSessionBus afterwards either way.
bool OpenSessionBus(const SessionBusCallbacks& callbacks, std::string* error);

// The most descriptors SessionBusPollFds fills.
constexpr int SessionBusMaxFds = 2;
// Fills fds[0..n) with the session bus's and, once WatchSessionLock succeeded, the system
// bus's descriptor and the events to wait for (revents cleared); returns n, 0 when closed.
// Call again before each poll: the events change with what is queued to send.
int SessionBusPollFds(pollfd* fds);
// The longest a poll may wait before DispatchSessionBus must run, in milliseconds
// (rounded up); -1: no limit, 0: work is already due.
int SessionBusTimeoutMs();
// Handles everything that has arrived on both buses, whatever woke the poll, running the
// callbacks. False when the session bus is gone (its daemon ended or closed us); the
// system bus gone only makes the lock state unknown.
bool DispatchSessionBus();

// org.gnome.Mutter.IdleMonitor has an owner on the session bus (GNOME's compositor).
bool MutterIdleMonitorPresent();
// Arms the idle watch: IdleFired once the session has been idle `milliseconds` (> 0),
// at once when it already has, and again each time it becomes idle that long after
// input. Replaces an earlier idle watch. False with one line in *error when the monitor
// refuses or is absent.
bool WatchMutterIdle(uint64_t milliseconds, std::string* error);
// Arms one user-active watch: UserActive once, at the next input. An armed one is kept.
// False with one line in *error when the monitor refuses or is absent.
bool WatchMutterUserActive(std::string* error);
// The monitor's count of the milliseconds since the last input (GetIdletime), 0 and up;
// -1 when it refuses or is absent.
int64_t MutterIdleMilliseconds();
// Removes both watches (RemoveWatch); safe when none is armed or the monitor is gone.
void StopMutterWatches();

// What OwnScreenSaverName found.
enum class ScreenSaverService {
  Ours,       // we own org.freedesktop.ScreenSaver and serve it
  Elsewhere,  // another program owns it (GNOME's or KDE's session): left alone
  Failed,     // the bus refused for another reason (*error says it)
};
// Serves org.freedesktop.ScreenSaver on /org/freedesktop/ScreenSaver and /ScreenSaver
// (Inhibit(app, reason) -> cookie, UnInhibit(cookie), GetActive, SimulateUserActivity,
// the ActiveChanged signal) and takes the name only when nobody owns it: never queued
// for it, never replacing its owner. An inhibit ends at UnInhibit by the caller that made
// it (another caller's UnInhibit of it is refused) or when that caller leaves the bus.
// Cookies are never 0.
ScreenSaverService OwnScreenSaverName(std::string* error);

// Some inhibit holds: one of our service's, or GNOME's session manager's idle inhibit
// (IsInhibited with the idle flag 8, followed by its InhibitorAdded and InhibitorRemoved
// signals) while it is on the bus.
bool InhibitHeld();
// Tells the service whether the saver shows: GetActive answers it, and a change is sent
// as ActiveChanged on both paths. Works before OwnScreenSaverName too (remembered).
void SetSaverActive(bool active);

// What WatchSessionLock found.
enum class LockWatch {
  Watching,  // logind's session found: SessionLockedHint and SessionLocked follow it
  Unknown,   // no system bus, no logind or no session: the lock state cannot be known
};
// Finds this session in logind (org.freedesktop.login1 on the system bus: the session
// of $XDG_SESSION_ID, else this process's own by GetSessionByPID), reads its LockedHint
// and follows its changes. Unknown with one line in *error naming what was missing; the
// watcher says it once and keeps running.
LockWatch WatchSessionLock(std::string* error);
// The session's LockedHint as last seen: 1 locked, 0 not, -1 unknown (not watched,
// logind gone).
int SessionLockedHint();

// Drops the names, the watches, the inhibits and both connections. Safe at any point,
// also when nothing was opened or the buses are gone.
void CloseSessionBus();
