#!/usr/bin/env bash
# GNOME's idle monitor as the watcher's D-Bus module uses it, on headless mutter 43 and
# its own session bus: the monitor is found; an idle watch fires once the session has
# been idle that long, and again that long after a key; a user-active watch fires on a
# key through mutter's remote-desktop API, once; watches removed fire no more. A
# WatchFired signal sent by another client is not taken for the monitor's. What owns
# org.freedesktop.ScreenSaver on this bus is printed: mutter alone owns nothing of it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/bus_peers.sh"
[ -x "${QUILLO_BUS_PROBE:-}" ] || { echo "QUILLO_BUS_PROBE does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }

start_mutter idle 320 240 1
on_bus() { "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" "$@"; }
monitor_up() { on_bus busctl --user status org.gnome.Mutter.IdleMonitor >/dev/null 2>&1; }
wait_for monitor_up || fail "mutter's idle monitor did not come on its bus"
peer_open watcher "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" "$QUILLO_BUS_PROBE"
expect_eq "the module opens mutter's session bus" ready "$REPLY"
peer watcher mutter
expect_eq "the idle monitor is there" "mutter 1" "$REPLY"
owners=$(on_bus busctl --user list --no-pager --no-legend 2>>"$E2E_LOG" | awk '$1 ~ /ScreenSaver|SessionManager/ {print $1, "pid", $2}')
echo "measured: screen-saver and session-manager names on headless mutter's bus: ${owners:-none}"

mutter_keys_open
# A new remote-desktop device may lose its first key: this one only wakes it.
mutter_key || fail "the first key was not sent"
peer watcher "idle 1500"
expect_eq "AddIdleWatch" "idle armed" "$REPLY"
check "the idle watch fires" peer_event watcher idle
peer watcher active
expect_eq "AddUserActiveWatch" "active armed" "$REPLY"
now_ms
pressed=$REPLY
mutter_key || fail "a key was not sent"
check "a key fires the user-active watch" peer_event watcher user-active
check "the idle watch fires again after the key" peer_event watcher idle
now_ms
after=$((REPLY - pressed))
echo "time: the idle watch of 1500 ms fired $after ms after the key"
check "not before its time (1500 ms, less the key's own trip)" test "$after" -ge 1400

# A WatchFired of every id from a client that is not the monitor, with a long idle watch
# armed (its id among them). The client then calls our ScreenSaver service on the same
# connection: that answer comes after the module has handled the signals.
peer watcher "idle 600000"
expect_eq "a long idle watch" "idle armed" "$REPLY"
peer watcher own
expect_eq "the watcher serves org.freedesktop.ScreenSaver, which nobody owns here" "own ours" "$REPLY"
spoofed=$(on_bus /usr/bin/python3 -c '
import dbus
bus = dbus.SessionBus()
for watch in range(1, 64):
    signal = dbus.lowlevel.SignalMessage("/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
                                         "WatchFired")
    signal.append(dbus.UInt32(watch))
    bus.send_message(signal)
print(int(bus.get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver").GetActive(
    dbus_interface="org.freedesktop.ScreenSaver")))
' 2>>"$E2E_LOG")
expect_eq "the other client's signals were sent, then it was answered" 0 "$spoofed"
peer watcher held
check "no signal but the monitor's own fires a watch" peer_no_event watcher idle
check "nor the user-active one" peer_no_event watcher user-active
peer watcher stop
expect_eq "RemoveWatch" stopped "$REPLY"
peer_end watcher
