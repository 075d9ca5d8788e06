#!/usr/bin/env bash
# What ends the saver under headless sway, each within 100 ms with exit code 0: a key
# typed with wtype, a pointer moved 10 pixels from where it first entered, a button,
# SIGTERM and SIGINT. The pointer's first entry and a move of 2 pixels do not end it.
# Nothing typed reaches the saver's output.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

# ends WHAT NAME: NAME exits with 0 within 100 ms of the call, and printed nothing.
ends() {
  local rc ms
  read -r rc ms <<<"$(exit_ms "$2" 2)"
  expect_eq "$1: exit code" 0 "$rc"
  check "$1: ended within 100 ms ($ms ms)" test "${ms:-1000}" -lt 100
  expect_eq "$1: nothing printed" "" "$(cat "$E2E_TMP/$2.out")"
}
# started NAME: the saver NAME draws on both outputs.
started() { wait_for 15 lit HEADLESS-1 && wait_for 15 lit HEADLESS-2 || fail "$1 never drew on both outputs"; }

saver key
started key
# Headless sway has no keyboard until wtype makes one, and keys that come before the
# saver has bound the new keyboard reach nobody: the typing is repeated until the saver
# sees it, and the time is taken from the typing it saw.
for try in 1 2 3 4 5; do
  wtype quillo
  read -r rc ms <<<"$(exit_ms key 1)"
  [ "$rc" != running ] && break
done
expect_eq "a key typed with wtype: exit code" 0 "$rc"
check "a key typed with wtype: ended within 100 ms ($ms ms)" test "${ms:-1000}" -lt 100
expect_eq "a key typed with wtype: nothing printed" "" "$(cat "$E2E_TMP/key.out")"

pointer_open
saver pointer10
started pointer10
pointer "motion 1 1"   # the first entry
pointer "motion 2 0"   # 2 px from it: not enough
expect_eq "the first entry and a 2-pixel move do not end it" running "$(wait_exit pointer10 1)"
pointer "motion 8 0"   # 10 px from the first entry
ends "a pointer moved 10 pixels" pointer10

saver button
started button
pointer "motion 1 0"
pointer button
ends "a pointer button" button
pointer_close

for signal in TERM INT; do
  saver "sig$signal"
  started "sig$signal"
  kill "-$signal" "$(pid_of "sig$signal")"
  ends "SIG$signal" "sig$signal"
done
