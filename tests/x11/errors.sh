#!/usr/bin/env bash
# What the hack refuses: each case exits 1 with one line on stderr naming what was wrong,
# and draws nothing; names from outside (a display, XSCREENSAVER_WINDOW) show their
# control characters escaped. A bad flag's line names the flag, the value and the range
# and points to --help, in under 100 characters. --help and --version answer on
# standard output with 0 and draw nothing; --display picks the display, whatever
# DISPLAY says.
. "$(dirname "$0")/lib.sh"
start_x -screen 0 320x240x24
main_display=$DISPLAY

for args in "--bogus" "--coverage nan" "--spawn-points 1.5" "--window-id" "--window-id 0x" "--delay -5" "stray" \
  "--coverage 0x10" "--change-rate +5" "--display"; do
  # shellcheck disable=SC2086
  refused "flags '$args'" "^quillomarent: .*; see --help$" "$QUILLO_HACK" --root $args
  check "flags '$args': the line is under 100 characters" test "$(wc -c <"$E2E_TMP/err")" -le 100
done
refused "a value of 21 characters, cut to 20" "^quillomarent: --coverage takes a number, not '12345678901234567890\.\.\.'; see --help$" \
  "$QUILLO_HACK" --root --coverage 12345678901234567890x
refused "--delay out of range: the flag, the value and the range" \
  "^quillomarent: --delay takes 0 to 10000000, not '10000001'; see --help$" "$QUILLO_HACK" --root --delay 10000001
for flag in --help -help --version; do
  timeout "$E2E_WAIT" "$QUILLO_HACK" --root "$flag" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  expect_eq "$flag: exit code, then stderr" "0|" "$?|$(cat "$E2E_TMP/err")"
  cp "$E2E_TMP/out" "$E2E_TMP/out$flag"
done
check "--help: the usage on standard output first" grep -q '^usage: quillomarent \[--window' <(head -n 1 "$E2E_TMP/out--help")
check "--help: a line for each setting with its range and default" \
  test "$(grep -cE '^  --(main-colour|change-rate|coverage|spawn-points) .*\([0-9]+ to [0-9]+; default [0-9]+\)$' "$E2E_TMP/out--help")" -eq 4
expect_eq "-help is --help" "$(cat "$E2E_TMP/out--help")" "$(cat "$E2E_TMP/out-help")"
expect_eq "--version" "quillomarent $QUILLO_VERSION" "$(cat "$E2E_TMP/out--version")"
"$QUILLO_HACK" --help >/dev/full 2>"$E2E_TMP/err"
expect_eq "--help on a full output: exit code, then stderr" \
  "1|quillomarent: cannot write to standard output: No space left on device" "$?|$(cat "$E2E_TMP/err")"
shot "$E2E_TMP/screen.png"
expect_eq "nothing drawn on the screen after the refused flags, --help and --version" 0 \
  "$(lit_percent "$E2E_TMP/screen.png" 320x240+0+0)"

# A display number no server holds.
absent=9999
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent - 1)); done
refused "--display with no server there, DISPLAY a good one" "^quillomarent: cannot open display ':$absent'$" \
  "$QUILLO_HACK" --root --display ":$absent"
# DISPLAY names no server; -display, as XScreenSaver writes it, names this one.
DISPLAY=":$absent" hack elsewhere --root -display "$main_display" --frames 3
drawn_on_screen() { shot "$E2E_TMP/screen.png" && [ "$(lit_percent "$E2E_TMP/screen.png" 320x240+0+0)" -gt 0 ]; }
drew=blank
wait_for drawn_on_screen && drew=drawn
kill -TERM "$(cat "$E2E_TMP/elsewhere.pid")"
expect_eq "-display $main_display with DISPLAY=:$absent: drew there, then SIGTERM ends it by SIGTERM" "drawn 143" \
  "$drew $(wait_exit elsewhere)"

# Xlib takes a negative screen number; only the screens the display has are drawn on.
for screen in -100000 -1; do
  refused "--display $main_display.$screen" \
    "^quillomarent: display '$main_display\\.$screen' has no screen $screen (its screens: 0 to 0)$" \
    "$QUILLO_HACK" --root --display "$main_display.$screen"
  refused "DISPLAY=$main_display.$screen" \
    "^quillomarent: display '$main_display\\.$screen' has no screen $screen (its screens: 0 to 0)$" \
    env DISPLAY="$main_display.$screen" "$QUILLO_HACK" --root
done
# Past the last screen, Xlib itself refuses the display.
refused "--display $main_display.1 on a display of one screen" "^quillomarent: cannot open display '$main_display\\.1'$" \
  "$QUILLO_HACK" --root --display "$main_display.1"
# Names from outside show their control characters escaped: no second line, no colour.
refused "--display with a newline and an escape sequence" \
  "^quillomarent: cannot open display 'x\\\\x0a\\\\x1b\\[31mFAKE'$" "$QUILLO_HACK" --root --display $'x\n\x1b[31mFAKE'
refused "an XSCREENSAVER_WINDOW with a newline" \
  "^quillomarent: XSCREENSAVER_WINDOW is not a window id: 'zz\\\\x0aquillomarent: fake'$" \
  env XSCREENSAVER_WINDOW=$'zz\nquillomarent: fake' "$QUILLO_HACK" --root

refused "an unknown --window-id" "^quillomarent: window 0x7fffff0 does not exist$" "$QUILLO_HACK" --window-id 0x7fffff0
refused "an XSCREENSAVER_WINDOW that is no id" "^quillomarent: XSCREENSAVER_WINDOW is not a window id: 'root'$" \
  env XSCREENSAVER_WINDOW=root "$QUILLO_HACK" --root

open_window 200 150 --single-buffered
if [ -n "$WIN_ID" ]; then
  refused "a window whose visual has only single-buffered GLX configs" \
    "^quillomarent: no double-buffered GLX config for visual 0x[0-9a-f]* of window $WIN_ID$" \
    "$QUILLO_HACK" --window-id "$WIN_ID"
else
  fail "the test window with a single-buffered visual did not open"
fi
close_window
open_window 200 150 --input-only
if [ -n "$WIN_ID" ]; then
  refused "an InputOnly window" "^quillomarent: window $WIN_ID is an InputOnly window: nothing can be drawn in it$" \
    "$QUILLO_HACK" --window-id "$WIN_ID"
fi
close_window

start_x -screen 0 320x240x24 -extension GLX
refused "an X server without GLX" "^quillomarent: the X server has no GLX extension$" "$QUILLO_HACK" --root
refused "no X server" "^quillomarent: cannot open display ''$" env DISPLAY= "$QUILLO_HACK" --root
DISPLAY=$main_display
