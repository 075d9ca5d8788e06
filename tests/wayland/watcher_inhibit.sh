#!/usr/bin/env bash
# The idle watcher (`quillomarent --idle 2`) under headless sway 1.7 with a session bus on
# which nobody else owns org.freedesktop.ScreenSaver: the watcher serves it, and a D-Bus
# client's Inhibit keeps the saver away until its UnInhibit, and again until the client
# leaves the bus; GetActive follows the saver; SimulateUserActivity ends it; without
# logind the lock state's line comes once. swayidle,
# with the same 2 s on the same compositor, witnesses that the idle time has passed
# before a check that no saver came.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/bus_peers.sh"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
command -v swayidle >/dev/null || { echo "swayidle is not installed (tools/install-deps installs it)"; exit 1; }
NAME=org.freedesktop.ScreenSaver LONG=/org/freedesktop/ScreenSaver
start_sway sway "$TWO_OUTPUTS"
private_bus session

start watch "$QUILLO_HACK" --idle 2 --verbose
saver_of() { pgrep -P "$(pid_of watch)"; }
has_saver() { [ -n "$(saver_of)" ]; }
no_saver() { [ -z "$(saver_of)" ]; }
served() { [ "$(busctl --user status "$NAME" 2>/dev/null | sed -n 's/^PID=//p')" == "$(pid_of watch)" ]; }
check "the watcher owns $NAME" wait_for served
expect_eq "--verbose says so" \
  "quillomarent: idle source: org_kde_kwin_idle, the saver after 2 s without input; org.freedesktop.ScreenSaver served here" \
  "$(grep -m1 'idle source' "$E2E_LOG")"
# The idle time passed as the compositor counts it: swayidle's 2 s from the last key
# (started after the key, so its count starts no earlier than the watcher's).
idle_witness() {
  local pid
  rm -f "$E2E_TMP/witness.out"
  swayidle -w timeout 2 'echo idle' >"$E2E_TMP/witness.out" 2>>"$E2E_LOG" &
  pid=$!
  wait_for grep -q idle "$E2E_TMP/witness.out" || fail "swayidle never saw 2 s of idle"
  kill "$pid"
  wait "$pid" 2>/dev/null
}
shows() { sphere_on HEADLESS-1 480 270 && sphere_on HEADLESS-2 640 360; }
key_ends() { wtype x 2>>"$E2E_LOG"; no_saver; }

peer_open player /usr/bin/python3 "$(dirname "$0")/screensaver_client.py"
peer player "inhibit $LONG video"
cookie=$REPLY
check "the watcher's Inhibit gives a cookie: '$cookie'" test "$cookie" -gt 0 2>/dev/null
wtype x 2>>"$E2E_LOG"
idle_witness
check "an Inhibit keeps the saver away past the idle time" holds_for "$E2E_SETTLE" no_saver
now_ms
released=$REPLY
peer player "uninhibit $LONG $cookie"
expect_eq "UnInhibit" ok "$REPLY"
if wait_for has_saver; then
  echo "time: the saver showed $(took "$released") ms after UnInhibit (2000 ms of idle asked)"
  check "a whole sphere on both outputs" wait_for shows
  peer player "active $LONG"
  expect_eq "GetActive while it shows" 1 "$REPLY"
  peer player "simulate $LONG"
  check "SimulateUserActivity ends the saver" wait_for no_saver
  peer player "active $LONG"
  expect_eq "GetActive once it has gone" 0 "$REPLY"
else
  fail "after UnInhibit the saver never showed"
fi

# Inhibit while the saver shows: it stays until input, then none comes back while held;
# the client leaving the bus releases it.
wait_for has_saver || fail "the saver did not show again"
peer player "inhibit $LONG video"
check "a key ends the saver" wait_for key_ends
idle_witness
check "an Inhibit made while the saver showed keeps the next one away" holds_for "$E2E_SETTLE" no_saver
now_ms
left=$REPLY
peer_end player
if wait_for has_saver; then
  echo "time: the saver showed $(took "$left") ms after the client left the bus"
else
  fail "after the client left the bus the saver never showed"
fi
check "a key ends it" wait_for key_ends
kill -TERM "$(pid_of watch)"
expect_eq "SIGTERM ends the watcher" 143 "$(wait_exit watch)"
check "the name goes with it" wait_for bash -c "! busctl --user status $NAME >/dev/null 2>&1"

# No logind here (no system bus at all): with the default lock command, one line at start
# says the lock state cannot be known, and no more however often the saver shows; the
# lock command's own failure is told each time.
: >"$E2E_LOG"
start nologind "$QUILLO_HACK" --idle 1 --lock-after 0
failures() { grep -c "the lock command 'loginctl lock-session' failed" "$E2E_LOG"; }
check "the saver shows and loginctl fails" wait_for bash -c "[ \$(grep -c \"lock-session' failed\" '$E2E_LOG') -ge 1 ]"
check "a key ends the saver" wait_for bash -c "wtype x 2>/dev/null; [ -z \"\$(pgrep -P $(pid_of nologind))\" ]"
check "it shows again and loginctl fails again" wait_for bash -c "[ \$(grep -c \"lock-session' failed\" '$E2E_LOG') -ge 2 ]"
expect_eq "the lock state's line, once" 1 "$(grep -c 'the lock state cannot be known' "$E2E_LOG")"
expect_eq "its line" \
  "quillomarent: the lock state cannot be known: no system bus: No such file or directory; after 'loginctl lock-session' the saver stays until input" \
  "$(grep -m1 'the lock state cannot be known' "$E2E_LOG")"
check "the watcher runs on" running nologind
kill -TERM "$(pid_of nologind)"
expect_eq "SIGTERM ends it" 143 "$(wait_exit nologind)"
