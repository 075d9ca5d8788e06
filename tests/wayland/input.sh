#!/usr/bin/env bash
# What ends the saver under headless sway: a key typed with wtype, a key held down (on
# its press), a pointer moved 10 pixels from where it first entered and a button with
# exit code 0, SIGTERM and SIGINT
# by that same signal; how long each took is printed (the 100 ms goal is a measure, not
# an assertion that a loaded machine could fail). The pointer's first entry and a move of 2 pixels do not end it.
# Nothing typed reaches the saver's output.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

# ends WHAT NAME COMMAND...: COMMAND (an input) ends NAME with exit code 0, and it
# printed nothing. Headless sway has no input devices of its own, and
# an input that comes before the saver has bound a device new to it reaches nobody, so
# COMMAND is given again (at most five times) until the saver sees it; the time is
# taken from the one it saw.
ends() {
  local what=$1 name=$2 rc ms try
  shift 2
  for try in 1 2 3 4 5; do
    "$@"
    read -r rc ms <<<"$(exit_ms "$name" 1)"
    [ "$rc" != running ] && break
  done
  expect_eq "$what: exit code" "${expect_rc:-0}" "$rc"
  echo "time: $what ended it in ${ms:-?} ms"
  expect_eq "$what: nothing printed" "" "$(cat "$E2E_TMP/$name.out")"
}
# started NAME: the saver NAME draws on both outputs.
started() { wait_for sphere_on HEADLESS-1 480 270 && wait_for sphere_on HEADLESS-2 640 360 || fail "$1 never drew on both outputs"; }

saver key
started key
ends "a key typed with wtype" key wtype quillo

# A key held down ends the saver on its press, before its release. The key stays down
# while wtype's keyboard lives (the compositor releases a gone keyboard's keys), so the
# holder presses it after a pause (the saver binds the new keyboard first) and then
# sleeps far longer than the saver takes to end.
saver held
started held
start holder wtype -s 500 -P a -s 60000
read -r rc ms <<<"$(exit_ms held 20)"
expect_eq "a key pressed and held: exit code" 0 "$rc"
echo "time: a key pressed and held ended it in ${ms:-?} ms"
check "a key pressed and held: it ended with the key still down" running holder
kill -TERM "$(pid_of holder)"
wait_exit holder >/dev/null

pointer_open
saver pointer10
started pointer10
pointer "motion 1 1"   # the first entry
pointer "motion 2 0"   # 2 px from it: not enough
expect_eq "the first entry and a 2-pixel move do not end it" running "$(settled_exit pointer10)"
ends "a pointer moved 10 pixels" pointer10 pointer "motion 8 0"  # 10 px from the first entry

saver button
started button
pointer "motion 1 0"
ends "a pointer button" button pointer button
pointer_close

for signal in TERM INT; do
  saver "sig$signal"
  started "sig$signal"
  # Ends by that same signal once everything is released, as the hack does: 128 + its number.
  expect_rc=$((128 + $(kill -l "$signal"))) ends "SIG$signal" "sig$signal" kill "-$signal" "$(pid_of "sig$signal")"
done
