#!/usr/bin/env bash
# The scene steps 60 times a second of wall time whatever --delay says, and --delay is
# the least time between two frames: timed pictures of a seeded run in a 320 x 240
# window, matched to the render tool's frames, give the steps a second at --delay 0 and
# at --delay 50000 (within 57 to 63); at --delay 500000 a run shows a few frames in 2 s,
# not one at every step.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_MATCH:-}" ] || { echo "QUILLO_MATCH does not name a program" >&2; exit 1; }
start_x -screen 0 800x600x24
w=320 h=240 seed=4242
# The span between the first and last picture: a rate, not an event, is measured over
# it; a timestamp's error of a few milliseconds is then well under 1 %.
span=4

drawn() { shot_window "$E2E_TMP/drawn.png" "$WIN_ID" && [ "$(lit_percent "$E2E_TMP/drawn.png")" -gt 0 ]; }

for delay in 0 50000; do
  open_window "$w" "$h"
  # timed_shot's pictures (e2e_common.sh): the window, as the server reads it.
  SHOT_GRAB=(xwd xwd -id "$WIN_ID" -silent)
  now_ms; started=$REPLY
  hack "steps$delay" --window-id "$WIN_ID" --seed "$seed" --delay "$delay"
  wait_for drawn || fail "--delay $delay: the window never showed a frame"
  check_steps_per_second "--delay $delay" "steps$delay" "$seed" "$w" "$h" "$started" "$span"
  kill -TERM "$(cat "$E2E_TMP/steps$delay.pid")"
  expect_eq "--delay $delay: SIGTERM ends it" 143 "$(wait_exit "steps$delay")"
  close_window
done

# --delay 500000: half a second at least between frames. Pictures taken one after
# another for 2 s change only when a frame is drawn: about 4 times, where a hack that
# drew every step would change at nearly every picture.
open_window "$w" "$h"
SHOT_GRAB=(xwd xwd -id "$WIN_ID" -silent)
hack slow --window-id "$WIN_ID" --seed "$seed" --delay 500000
wait_for drawn || fail "--delay 500000: the window never showed a frame"
: >"$E2E_TMP/times"
read -r changes pictures <<<"$(new_frames_in 2000 slow)"
check "--delay 500000: ${changes:-no} new frames among ${pictures:-no} pictures in 2 s, 2 to 8" \
  test "${changes:-0}" -ge 2 -a "${changes:-0}" -le 8
kill -TERM "$(cat "$E2E_TMP/slow.pid")"
expect_eq "--delay 500000: SIGTERM ends it" 143 "$(wait_exit slow)"
close_window
