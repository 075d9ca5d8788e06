#!/usr/bin/env bash
# Under headless sway the scene steps 60 times a second of wall time, and --delay is the
# least time between two frames: timed pictures of a seeded run on a 320 x 240 output,
# matched to the render tool's frames, give the steps a second at --delay 50000 (within
# 57 to 63); at --delay 500000 a run shows a few frames in 2 s, not one at every step.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_MATCH:-}" ] || { echo "QUILLO_MATCH does not name a program" >&2; exit 1; }
# The size of the hack's window test, where the two GL paths are known to agree.
start_sway sway "output HEADLESS-1 resolution 320x240 position 0,0
output HEADLESS-2 resolution 320x240 position 320,0"
w=320 h=240 seed=4242
# The span between the first and last picture: a rate, not an event, is measured over
# it; a timestamp's error of a few milliseconds is then well under 1 %.
span=4

# timed_shot's pictures (e2e_common.sh): HEADLESS-1, as grim reads it.
SHOT_GRAB=(ppm grim -o HEADLESS-1 -t ppm -)

now_ms; started=$REPLY
saver steps --seed "$seed" --delay 50000
wait_for sphere_on HEADLESS-1 "$w" "$h" || fail "--delay 50000: the output never showed a frame"
check_steps_per_second "--delay 50000" steps "$seed" "$w" "$h" "$started" "$span"
kill -TERM "$(pid_of steps)"
expect_eq "--delay 50000: SIGTERM ends it" 143 "$(wait_exit steps)"

# --delay 500000: half a second at least between frames. Pictures taken one after
# another for 2 s change only when a frame is drawn: about 4 times, where a saver that
# drew every step would change at nearly every picture.
saver slow --seed "$seed" --delay 500000
wait_for sphere_on HEADLESS-1 "$w" "$h" || fail "--delay 500000: the output never showed a frame"
: >"$E2E_TMP/times"
read -r changes pictures <<<"$(new_frames_in 2000 slow)"
check "--delay 500000: ${changes:-no} new frames among ${pictures:-no} pictures in 2 s, 2 to 8" \
  test "${changes:-0}" -ge 2 -a "${changes:-0}" -le 8
kill -TERM "$(pid_of slow)"
expect_eq "--delay 500000: SIGTERM ends it" 143 "$(wait_exit slow)"
