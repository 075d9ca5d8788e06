#!/usr/bin/env bash
# --root on a root window that spans several monitors (RandR monitors on one screen,
# without the daemon): a whole sphere centred on each monitor, as the Windows saver
# draws one per monitor, never one sphere over the whole box cut by the bezels. Two
# monitors side by side of one size, then two of different sizes.
. "$(dirname "$0")/lib.sh"


# The rows: the screen, then each monitor as W H X Y.
for row in "1280x400|640 400 0 0|640 400 640 0" "1280x600|800 600 0 0|480 270 800 0"; do
  IFS='|' read -r screen first second <<<"$row"
  start_x -screen 0 "${screen}x24"
  xrandr --setmonitor quillo-a "$(awk '{printf "%d/1x%d/1+%d+%d", $1, $2, $3, $4}' <<<"$first")" screen &&
    xrandr --setmonitor quillo-b "$(awk '{printf "%d/1x%d/1+%d+%d", $1, $2, $3, $4}' <<<"$second")" none ||
    { fail "$screen: the monitors could not be set"; continue; }
  expect_eq "$screen: the server's monitors" 2 "$(xrandr --listmonitors | sed -n 's/^Monitors: //p')"
  name="root$screen"
  hack "$name" --root --seed 5 --frames 3
  # Both monitors at once, from one screenshot, until the held last frame shows them.
  both_whole() {
    : >"$E2E_TMP/why"
    # shellcheck disable=SC2086 # a monitor's W H X Y, one a word
    shot "$E2E_TMP/screen.png" && sphere_in_region "$E2E_TMP/screen.png" $first &&
      sphere_in_region "$E2E_TMP/screen.png" $second
  }
  if wait_for both_whole; then
    pass "$screen: a whole sphere centred on each monitor ($first; $second)"
  else
    fail "$screen: not a whole sphere on each monitor ($first; $second): $(cat "$E2E_TMP/why")"
  fi
  kill -TERM "$(cat "$E2E_TMP/$name.pid")"
  expect_eq "$screen: SIGTERM ends it" 143 "$(wait_exit "$name")"
done
