#!/usr/bin/env bash
# The idle watcher, `quillomarent --idle 2`, under headless sway 1.7 with two outputs
# (org_kde_kwin_idle): the saver shows after 2 s without input, a whole sphere on both
# outputs, as a child run with --wayland and the watcher's settings; a key ends it and it
# shows again; a window holding an idle inhibitor keeps it away until the window goes; a
# second watcher in the session is refused; a saver killed with SIGKILL gives one line
# and the next idle time shows it again; SIGTERM ends the watcher and its saver; the
# compositor's end ends the watcher with 1 and one line. A bad line in the settings file
# warns once, at the watcher's start, across two showings (the saver, given every
# setting, reads no file).
. "$(dirname "$0")/lib.sh"
# No session bus here: the compositor's own idle protocol alone (the D-Bus side has tests
# of its own).
unset DBUS_SESSION_BUS_ADDRESS
[ -x "${QUILLO_INHIBITOR:-}" ] || { echo "QUILLO_INHIBITOR does not name a program" >&2; exit 1; }
start_sway sway "$TWO_OUTPUTS"

# watcher NAME ARGS...: quillomarent --idle ARGS, its stderr (and its savers') in NAME.err.
watcher() {
  local name=$1
  shift
  start "$name" bash -c 'exec "$0" "$@" 2>"'"$E2E_TMP/$name.err"'"' "$QUILLO_HACK" "$@"
}
# The watcher's saver: its one child.
saver_of() { pgrep -P "$(pid_of "$1")"; }
has_saver() { [ -n "$(saver_of "$1")" ]; }
no_saver() { [ -z "$(saver_of "$1")" ]; }
shows() { sphere_on HEADLESS-1 480 270 && sphere_on HEADLESS-2 640 360; }
# Headless sway has no keyboard until wtype makes one, and a key that comes before the
# saver has bound the new keyboard reaches nobody: a key again until the saver is gone.
key_ends() { wtype x 2>>"$E2E_LOG"; no_saver "$1"; }

mkdir -p "$XDG_CONFIG_HOME/quillomarent"
printf 'coverage = 30\ncolour = 85\n' >"$XDG_CONFIG_HOME/quillomarent/quillomarent.conf"
bad_line="quillomarent: $XDG_CONFIG_HOME/quillomarent/quillomarent.conf:2: unknown setting 'colour'; the line is ignored"
verbose_line="quillomarent: idle source: org_kde_kwin_idle, the saver after 2 s without input; no session bus"
now_ms
started=$REPLY
watcher watch --idle 2 --verbose --main-colour 85 --seed 7
expect_eq "the file's bad line, then --verbose names the idle source" "$bad_line|$verbose_line" \
  "$(wait_for grep -q 'idle source' "$E2E_TMP/watch.err" 2>/dev/null; head -n2 "$E2E_TMP/watch.err" | paste -sd'|')"
if wait_for has_saver watch; then
  echo "time: the saver started $(took "$started") ms after the watcher (2000 ms of idle asked)"
  saver=$(saver_of watch)
  expect_eq "the saver's command line" \
    "$(realpath "$QUILLO_HACK") --wayland --no-settings-file --shown-fd 3 --main-colour 85 --change-rate 5 --coverage 30 --spawn-points 15 --seed 7" \
    "$(tr '\0' ' ' <"/proc/$saver/cmdline" | sed 's/ $//')"
  check "a whole sphere on both outputs" wait_for shows
  check "a key ends the saver" wait_for key_ends watch
  check "the watcher goes on" running watch
  now_ms
  ended_at=$REPLY
  if wait_for has_saver watch; then
    echo "time: it showed again $(took "$ended_at") ms after the key"
    check "again a whole sphere on both outputs" wait_for shows
    expect_eq "the bad line's warnings after two showings" 1 "$(grep -cxF "$bad_line" "$E2E_TMP/watch.err")"
  else
    fail "after the key the saver never showed again"
  fi
else
  fail "the watcher never started a saver"
fi

# The later watchers' lines alone: no file for them.
rm "$XDG_CONFIG_HOME/quillomarent/quillomarent.conf"

# A second watcher in the same session.
"$QUILLO_HACK" --idle 2 2>"$E2E_TMP/second.err"
expect_eq "a second watcher: exit code" 1 "$?"
expect_eq "a second watcher: its line names the running one" \
  "quillomarent: a watcher already runs in this session: process $(pid_of watch) ($XDG_RUNTIME_DIR/quillomarent-idle-$WAYLAND_DISPLAY.lock)" \
  "$(cat "$E2E_TMP/second.err")"

# The saver killed: one line, no new saver until the next idle time, which input begins.
if wait_for has_saver watch; then
  kill -KILL "$(saver_of watch)"
  check "SIGKILL: one line with the saver's status" wait_for grep -qx \
    "quillomarent: the saver was killed by signal 9 (SIGKILL); waiting for the next idle time" "$E2E_TMP/watch.err"
  check "the watcher goes on after its saver's crash" running watch
  wtype x 2>>"$E2E_LOG"
  check "the next idle time shows it again" wait_for has_saver watch
  check "a key ends it" wait_for key_ends watch
else
  fail "no saver to kill"
fi

# A video player's window, holding an idle inhibitor (lib.sh).
inhibitor_keeps_away watch

# SIGTERM with a saver up: both end, the watcher by the signal.
if wait_for has_saver watch; then
  saver=$(saver_of watch)
  kill -TERM "$(pid_of watch)"
  expect_eq "SIGTERM: the watcher ends by the signal" 143 "$(wait_exit watch)"
  check "and its saver is gone" test ! -e "/proc/$saver"
  expect_eq "SIGTERM: no line" "$bad_line|$verbose_line" \
    "$(grep -v 'the saver was killed by signal 9' "$E2E_TMP/watch.err" | paste -sd'|')"
fi

# The compositor gone.
watcher gone --idle 60 --verbose
wait_for grep -q 'idle source' "$E2E_TMP/gone.err" 2>/dev/null || fail "the last watcher never started"
for pid in $(compositor_pids sway); do kill -KILL "$pid"; done
expect_eq "the compositor gone: exit code" 1 "$(wait_exit gone)"
expect_eq "the compositor gone: one line" "quillomarent: lost the connection to the Wayland compositor" \
  "$(grep -v 'idle source' "$E2E_TMP/gone.err")"
