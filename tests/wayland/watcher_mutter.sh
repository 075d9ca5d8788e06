#!/usr/bin/env bash
# The idle watcher (`quillomarent --idle 2`) under mutter 43, GNOME's compositor, which
# offers no idle protocol: GNOME's idle monitor on mutter's session bus counts the idle
# time. mutter runs nested on an Xvfb with two dummy monitors side by side, so that the
# Xvfb's root window is the picture and its keys (xdotool) are mutter's input. The saver
# shows after 2 s without input in its fullscreen fallback, a whole sphere on each
# monitor; a key ends it, and it shows again 2 s later. The watcher serves
# org.freedesktop.ScreenSaver here (no gnome-shell owns it): a D-Bus client's Inhibit
# keeps the saver away past the idle time, and after its UnInhibit the saver shows the
# idle time later without any input, as on sway; a key soon after the UnInhibit counts
# the idle time from the key instead (a watcher of 5 s, so that the key surely comes
# before the idle time). With gnome-session on the bus,
# its idle inhibit keeps the saver away, and once the inhibit ends the saver shows after
# the idle time without any input. The watcher runs as mutter's user, as the session bus
# lets only that user in.
. "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed (tools/install-deps installs it)"; exit 1; }
w=320 h=240
start_mutter_nested gnome "$w" "$h" 2
monitor_up() {
  "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" busctl --user status org.gnome.Mutter.IdleMonitor \
    >/dev/null 2>&1
}
wait_for monitor_up || fail "mutter's idle monitor did not come on its bus"
key() { DISPLAY=$MUTTER_X xdotool key x 2>>"$E2E_LOG"; }

now_ms
started=$REPLY
start watch "${as_user[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" "$QUILLO_HACK" --idle 2 --verbose
# The watcher (WATCH names it), below runuser and env, and its saver below it.
WATCH=watch
saver_pid() {
  local pid
  for pid in $(descendants "$(pid_of "$WATCH")"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- ' --wayland' && { echo "$pid"; return; }
  done
}
has_saver() { [ -n "$(saver_pid)" ]; }
no_saver() { [ -z "$(saver_pid)" ]; }
expect_eq "--verbose names GNOME's idle monitor" \
  "quillomarent: idle source: org.gnome.Mutter.IdleMonitor, the saver after 2 s without input; org.freedesktop.ScreenSaver served here" \
  "$(wait_for grep -q 'idle source' "$E2E_LOG"; grep -m1 'idle source' "$E2E_LOG")"
# shown: a saver runs and each monitor shows a whole sphere.
shown() {
  has_saver && mutter_grab "$E2E_TMP/whole.png" || return 1
  local x
  for x in 0 "$w"; do
    sphere_in_region "$E2E_TMP/whole.png" "$w" "$h" "$x" 0 || return 1
  done
}
# shows_after SINCE TIMING NOT_BEFORE WHOLE NEVER: a saver starts (else the failure
# NEVER), not before the watcher's 2 s of idle from SINCE (a now_ms time; the result
# NOT_BEFORE), and shows a whole sphere on both monitors (the result WHOLE). "time:
# TIMING" is printed, the milliseconds from SINCE in place of its %s.
shows_after() {
  local after
  if wait_for has_saver; then
    after=$(took "$1")
    echo "time: ${2/\%s/$after}"
    check "$3" test "$after" -ge 1900
    check "$4" wait_for shown
  else
    fail "$5"
  fi
}
# The time before the last key is sent is kept (keyed): the idle time counts from the
# key, which mutter takes then or later, and the saver's end is seen only later, by how
# much later depending on the machine's load.
key_ends() { now_ms && keyed=$REPLY && key && no_saver; }

if wait_for shown; then
  echo "time: a whole sphere on both monitors $(took "$started") ms after the watcher started (2000 ms of idle asked)"
  check "a key ends the saver" wait_for key_ends
  check "the watcher goes on" running watch
  shows_after "$keyed" "it started again %s ms after the key" "not before the idle time (2000 ms)" \
    "again a whole sphere on both monitors" "after the key the saver never showed again"
else
  fail "the watcher never showed a whole sphere on both monitors"
fi

# A player's Inhibit over D-Bus, to the watcher's own org.freedesktop.ScreenSaver.
. "$(dirname "$0")/bus_peers.sh"
as_bus=("${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS")
# mutter's own count of the time since the last input (GetIdletime, milliseconds): the
# witness that the idle time has passed.
monitor_idle_ms() {
  "${as_bus[@]}" busctl --user call org.gnome.Mutter.IdleMonitor /org/gnome/Mutter/IdleMonitor/Core \
    org.gnome.Mutter.IdleMonitor GetIdletime 2>/dev/null | awk '{print $2}'
}
monitor_idle_2s() { [ "$(monitor_idle_ms)" -ge 2000 ] 2>/dev/null; }
monitor_idle_5s() { [ "$(monitor_idle_ms)" -ge 5000 ] 2>/dev/null; }
# inhibit_past_idle SECONDS: an Inhibit held, a key, and mutter counts the watcher's
# idle time of SECONDS (2 or 5) since it, and a settling second more, with no saver; the
# cookie in COOKIE.
inhibit_past_idle() {
  peer player "inhibit /org/freedesktop/ScreenSaver video"
  COOKIE=$REPLY
  check "Inhibit gives a cookie: '$COOKIE'" test "$COOKIE" -gt 0 2>/dev/null
  check "a key ends any saver" wait_for key_ends
  check "mutter counts $1 s since the key" wait_for "monitor_idle_${1}s"
  check "the Inhibit keeps the saver away past the idle time" holds_for "$E2E_SETTLE" no_saver
}
peer_open player "${as_bus[@]}" /usr/bin/python3 "$(dirname "$0")/screensaver_client.py"
inhibit_past_idle 2
now_ms
released=$REPLY
peer player "uninhibit /org/freedesktop/ScreenSaver $COOKIE"
expect_eq "UnInhibit" ok "$REPLY"
shows_after "$released" "the saver started %s ms after UnInhibit, no input since (2000 ms of idle asked)" \
  "not before the idle time from UnInhibit (2000 ms)" "a whole sphere on both monitors" \
  "after UnInhibit, no input since: the saver never showed"
peer_end player

# GNOME's session manager on the same bus (gnome-session 43 alone, its built-in session
# management and no components, beside a private system bus, which it needs), and an
# idle inhibit of gnome-session-inhibit; mutter's own idle count witnesses that the idle
# time has passed.
if command -v gnome-session-inhibit >/dev/null && [ -x /usr/libexec/gnome-session-binary ]; then
  home="$E2E_TMP/gnome-home"
  mkdir -p "$home/.config/gnome-session/sessions" "$E2E_TMP/none"
  printf '[GNOME Session]\nName=Quillomarent test\nRequiredComponents=\n' \
    >"$home/.config/gnome-session/sessions/quillo.session"
  chown -R "$compositor_user" "$home"
  start gnome-system "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" dbus-daemon --session --nofork \
    --address="unix:path=$XDG_RUNTIME_DIR/system"
  wait_for test -S "$XDG_RUNTIME_DIR/system" || fail "the private system bus did not start"
  as_gnome=("${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
            DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system")
  start gnome-session "${as_gnome[@]}" /usr/libexec/gnome-session-binary --builtin --session=quillo \
    --disable-acceleration-check -a "$E2E_TMP/none"
  manager_up() { "${as_gnome[@]}" busctl --user status org.gnome.SessionManager >/dev/null 2>&1; }
  wait_for manager_up || fail "gnome-session did not come on mutter's bus"
  start video "${as_gnome[@]}" gnome-session-inhibit --app-id quillo-video --inhibit idle --inhibit-only
  listed() { "${as_gnome[@]}" gnome-session-inhibit --list 2>/dev/null | grep -q quillo-video; }
  check "gnome-session holds the idle inhibit" wait_for listed
  # mutter's own count of the time since the last input (GetIdletime, milliseconds).
  idle_ms() {
    "${as_gnome[@]}" busctl --user call org.gnome.Mutter.IdleMonitor /org/gnome/Mutter/IdleMonitor/Core \
      org.gnome.Mutter.IdleMonitor GetIdletime 2>/dev/null | awk '{print $2}'
  }
  idle_for_2s() { [ "$(idle_ms)" -ge 2000 ] 2>/dev/null; }
  # The witness: the module's own idle watch on the same bus, which, as measured here,
  # mutter too holds back while gnome-session inhibits idle.
  peer_open witness "${as_gnome[@]}" "$QUILLO_BUS_PROBE"
  wait_for has_saver || fail "no saver to end before the inhibit's check"
  check "a key ends the saver" wait_for key_ends
  peer witness "idle 2000"
  expect_eq "the witness's idle watch" "idle armed" "$REPLY"
  check "mutter counts 2 s since the key" wait_for idle_for_2s
  echo "measured: with gnome-session's idle inhibit held, mutter's GetIdletime $(idle_ms) ms, and its idle watch of 2000 ms $(
    peer_no_event witness idle && echo "has not fired" || echo "fired")"
  check "gnome-session's idle inhibit keeps the saver away" holds_for "$E2E_SETTLE" no_saver
  now_ms
  released=$REPLY
  kill -TERM "$(pid_of video)"
  wait_exit video >/dev/null
  if wait_for has_saver; then
    echo "time: the saver showed $(took "$released") ms after the inhibit ended (2000 ms of idle asked)"
    check "the witness's idle watch fired once the inhibit ended" peer_event witness idle
  else
    fail "the inhibit ended, no input since: the saver never showed"
  fi
  peer_end witness
  stop_compositor gnome-session
  stop_compositor gnome-system
else
  echo "gnome-session-bin is not installed (tools/install-deps installs it): its idle inhibit is not tested"
  fail "gnome-session-bin is not installed"
fi

kill -TERM "$(pid_of watch)"
check "SIGTERM ends the watcher" test "$(wait_exit watch)" != running
check "and its saver" wait_for no_saver

# Input between the UnInhibit and the idle time from it: the idle time counts from the
# input, under a watcher of 5 s.
WATCH=watch5
start watch5 "${as_user[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" "$QUILLO_HACK" --idle 5
served() { [ "$("${as_bus[@]}" busctl --user status org.freedesktop.ScreenSaver 2>/dev/null | sed -n 's/^PID=//p')" -gt 0 ] 2>/dev/null; }
check "the 5 s watcher serves org.freedesktop.ScreenSaver" wait_for served
peer_open player "${as_bus[@]}" /usr/bin/python3 "$(dirname "$0")/screensaver_client.py"
inhibit_past_idle 5
peer player "uninhibit /org/freedesktop/ScreenSaver $COOKIE"
expect_eq "UnInhibit" ok "$REPLY"
now_ms
released=$REPLY
# A second, then the key: the input's place in time, not a wait for an event.
sleep "$E2E_SETTLE"
# The time before the key is sent: mutter takes it then or later.
now_ms
keyed=$REPLY
key
if [ $((keyed - released)) -ge 4500 ]; then
  fail "the key came $((keyed - released)) ms after UnInhibit: not before the idle time from it"
elif wait_for has_saver; then
  after=$(took "$keyed")
  echo "time: with a key $((keyed - released)) ms after UnInhibit, the saver started $after ms after the key"
  check "not before the idle time from the key (5000 ms)" test "$after" -ge 4900
else
  fail "after the key, the saver never showed"
fi
peer_end player
kill -TERM "$(pid_of watch5)"
check "SIGTERM ends the 5 s watcher" test "$(wait_exit watch5)" != running
check "and its saver" wait_for no_saver
