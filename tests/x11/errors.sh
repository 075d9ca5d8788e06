#!/usr/bin/env bash
# What the hack refuses: each case exits 1 with one line on stderr naming what was wrong,
# and draws nothing. Bad flags also carry the usage.
. "$(dirname "$0")/lib.sh"
start_x -screen 0 320x240x24
main_display=$DISPLAY

# refused DESCRIPTION PATTERN COMMAND...: exit code 1 and one stderr line matching PATTERN.
refused() {
  local what=$1 pattern=$2 rc lines
  shift 2
  timeout "$E2E_WAIT" "$@" >/dev/null 2>"$E2E_TMP/err"
  rc=$?
  lines=$(wc -l <"$E2E_TMP/err")
  expect_eq "$what: exit code" 1 "$rc"
  if [ "$lines" -eq 1 ] && grep -q -- "$pattern" "$E2E_TMP/err"; then
    pass "$what: $(cat "$E2E_TMP/err" | cut -c1-110)"
  else
    fail "$what: expected one line matching '$pattern', got $lines: $(head -c 400 "$E2E_TMP/err")"
  fi
}

for args in "--bogus" "--coverage nan" "--spawn-points 1.5" "--window-id" "--window-id 0x" "--delay -5" "stray"; do
  # shellcheck disable=SC2086
  refused "flags '$args'" "^quillomarent: .*; usage: quillomarent " "$QUILLO_HACK" --root $args
done
shot "$E2E_TMP/screen.png"
expect_eq "nothing drawn on the screen after the refused flags" 0 "$(lit_percent "$E2E_TMP/screen.png" 320x240+0+0)"

refused "an unknown --window-id" "^quillomarent: window 0x7fffff0 does not exist$" "$QUILLO_HACK" --window-id 0x7fffff0
refused "an unknown XSCREENSAVER_WINDOW" "^quillomarent: window 0x7fffff0 does not exist$" \
  env XSCREENSAVER_WINDOW=0x7fffff0 "$QUILLO_HACK" --root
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

start_x -screen 0 320x240x24 -extension GLX
refused "an X server without GLX" "^quillomarent: the X server has no GLX extension$" "$QUILLO_HACK" --root
refused "no X server" "^quillomarent: cannot open display ''$" env DISPLAY= "$QUILLO_HACK" --root
DISPLAY=$main_display
