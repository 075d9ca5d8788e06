#!/usr/bin/env bash
# A portrait window (360 x 640): the hack lights the whole width of the sphere, centred,
# as tall as it is wide, and its held frame is the render tool's frame of the same seed
# at the same size (the render tool draws portrait the same way).
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
start_x -screen 0 800x800x24
w=360 h=640 frames=30 seed=2024
open_window "$w" "$h"
hack portrait --window-id "$WIN_ID" --delay 0 --seed "$seed" --frames "$frames"
"$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" --out "$E2E_TMP/render.png"
# held_render: the window holds a still frame that is the render's.
held_render() {
  [ -f "$E2E_TMP/shot.png" ] || shot_window "$E2E_TMP/shot.png" "$WIN_ID" || return 1
  held_still "$E2E_TMP/shot.png" "$WIN_ID" && same_frame "$E2E_TMP/shot.png" "$E2E_TMP/render.png"
}
if wait_for held_render; then
  same_picture "${w}x$h, $frames frames, seed $seed: the held frame against the render" "$E2E_TMP/shot.png" "$E2E_TMP/render.png"
  if whole_sphere "$E2E_TMP/shot.png" "$w" "$h" >"$E2E_TMP/why"; then
    pass "${w}x$h: the whole width of the sphere is lit, centred ($(drawn_box "$E2E_TMP/shot.png"))"
  else
    fail "${w}x$h: the sphere is not whole: $(cat "$E2E_TMP/why")"
  fi
  check "${w}x$h: the render tool draws it whole too" whole_sphere "$E2E_TMP/render.png" "$w" "$h"
else
  fail "${w}x$h: the window never held a frame like the render"
fi
kill -TERM "$(cat "$E2E_TMP/portrait.pid")"
expect_eq "SIGTERM while holding ends it by SIGTERM" 143 "$(wait_exit portrait)"
close_window
