#!/usr/bin/env bash
# no_glx_inner.sh REPORT_DIR, inside a session whose X server has no GLX (no_glx.sh):
# the full-screen start shows one "Error" box with the pixel-format text, and once it is
# closed the process exits with 0.
. "$(dirname "$0")/lib.sh"
report_nested_session "$1"

check "this X server has no GLX" bash -c '! xdpyinfo | grep -qx " *GLX"'
start saver windows_run "$QUILLO_SCR" /s
box=$(window '#32770' Error)
if [ -n "$box" ]; then
  text=$(field "$(child_of "$(field "$box" hwnd)" 'id=65535')" title)
  expect_eq "the box's text" "Can't Find A Suitable PixelFormat." "$text"
  expect_eq "the saver waits on the shown box" running "$(settled_exit saver)"
  expect_eq "boxes captioned \"Error\"" 1 "$(windows '#32770' Error | wc -l)"
  probe command "$(field "$box" hwnd)" 1
  expect_eq "OK on the box: the process exits with" 0 "$(wait_exit saver)"
  expect_eq "no further box" 0 "$(windows '#32770' Error | wc -l)"
else
  fail "no box captioned \"Error\""
fi
