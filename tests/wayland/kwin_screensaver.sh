#!/usr/bin/env bash
# KDE's own org.freedesktop.ScreenSaver: KWin 5.27 owns the name on its session bus, and
# the watcher's D-Bus module leaves it to KWin (neither taken nor queued for). Measured
# and printed, not asserted (KWin's behaviour, not ours): whether an Inhibit held on
# KWin's service keeps KWin's ext_idle_notifier_v1 from reporting idle (swayidle binds it
# there, as the notes say).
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

peer_open player "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" /usr/bin/python3 \
  "$(dirname "$0")/screensaver_client.py"
peer player "inhibit /org/freedesktop/ScreenSaver player"
check "KWin's Inhibit gives a cookie: '$REPLY'" test "$REPLY" -gt 0 2>/dev/null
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
