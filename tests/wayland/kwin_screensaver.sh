#!/usr/bin/env bash
# KDE's own org.freedesktop.ScreenSaver: KWin 5.27 owns the name on its session bus, and
# the watcher's D-Bus module leaves it to KWin (neither taken nor queued for). Measured
# and printed, not asserted (KDE's behaviour, not ours): whether an Inhibit held on
# KWin's service reaches KDE's power manager (PowerDevil, where installed) and keeps
# KWin's ext_idle_notifier_v1 from reporting idle (swayidle binds it there).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/bus_peers.sh"
[ -x "${QUILLO_BUS_PROBE:-}" ] || { echo "QUILLO_BUS_PROBE does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
command -v swayidle >/dev/null || { echo "swayidle is not installed (tools/install-deps installs it)"; exit 1; }
NAME=org.freedesktop.ScreenSaver

start_kwin kde 320 240 1
on_bus() { "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" "$@"; }
owner() { on_bus busctl --user status "$NAME" 2>/dev/null | sed -n 's/^Comm=//p'; }
owned_by_kwin() { [ "$(owner)" == kwin_wayland ]; }
check "KWin owns $NAME" wait_for owned_by_kwin
peer_open watcher "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" "$QUILLO_BUS_PROBE"
expect_eq "the module opens KWin's session bus" ready "$REPLY"
peer watcher own
expect_eq "the watcher leaves KWin's name alone" "own elsewhere" "$REPLY"
expect_eq "KWin still owns it" kwin_wayland "$(owner)"
queued=$(on_bus busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus ListQueuedOwners \
  s "$NAME" 2>>"$E2E_LOG")
expect_eq "and no one waits in line for it: owners and queue ($queued)" 1 "$(awk '{print $2}' <<<"$queued")"
peer watcher held
expect_eq "nothing held on the watcher's side" "held 0" "$REPLY"

# KDE's power manager beside it, where installed (its own private system bus, on which it
# finds no UPower: it runs on regardless), to see whether the inhibit reaches it.
powerdevil=/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
agent=(org.kde.Solid.PowerManagement.PolicyAgent /org/kde/Solid/PowerManagement/PolicyAgent
       org.kde.Solid.PowerManagement.PolicyAgent)
if [ -x "$powerdevil" ]; then
  start kde-system "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP/kde-home" dbus-daemon --session --nofork \
    --address="unix:path=$XDG_RUNTIME_DIR/system"
  E2E_COMPOSITORS+=(kde-system)
  wait_for test -S "$XDG_RUNTIME_DIR/system" || fail "the private system bus did not start"
  start powerdevil "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP/kde-home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WAYLAND_DISPLAY="$WAYLAND_DISPLAY" QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system" "$powerdevil"
  E2E_COMPOSITORS+=(powerdevil)
  agent_up() { on_bus busctl --user status "${agent[0]}" >/dev/null 2>&1; }
  wait_for agent_up || echo "measured: PowerDevil did not come on the bus here"
fi
screen_inhibited() { on_bus busctl --user call "${agent[@]}" HasInhibition u 4 2>/dev/null; }

peer_open player "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" /usr/bin/python3 \
  "$(dirname "$0")/screensaver_client.py"
peer player "inhibit /org/freedesktop/ScreenSaver player"
check "KWin's Inhibit gives a cookie: '$REPLY'" test "$REPLY" -gt 0 2>/dev/null
if [ -x "$powerdevil" ] && agent_up; then
  echo "measured: with it held, PowerDevil's HasInhibition(ChangeScreenSettings) answers '$(screen_inhibited)'," \
    "ListInhibitions '$(on_bus busctl --user call "${agent[@]}" ListInhibitions 2>/dev/null)'"
fi
# swayidle's 2 s timeout with the inhibit held, timed from its start.
swayidle -w timeout 2 'echo idle' >"$E2E_TMP/swayidle.out" 2>>"$E2E_LOG" &
idle_pid=$!
on_exit "kill $idle_pid 2>/dev/null"
now_ms
started=$REPLY
if wait_for grep -q idle "$E2E_TMP/swayidle.out"; then
  now_ms
  echo "measured: with an Inhibit held on KWin's $NAME, ext_idle_notifier_v1 reported 2 s idle after $((REPLY - started)) ms"
else
  echo "measured: with an Inhibit held on KWin's $NAME, no idle came in ${E2E_WAIT} s"
fi
kill "$idle_pid"
peer_end player
peer_end watcher
