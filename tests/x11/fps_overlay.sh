#!/usr/bin/env bash
# --fps shows the rate of the frames shown, at any --delay: above a step's length most
# frames show a step that fell due undrawn (the redraw path), and they count as much as
# a new step's. At --delay D the hack shows at most 1000000 / D frames a second; the
# overlay must read that rate (one frame more in its first second, which counts the
# frame it starts from), and no less than half of it, which a loaded machine still draws
# at 640 x 360.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_READ_FPS:-}" ] || { echo "QUILLO_READ_FPS does not name a program: '${QUILLO_READ_FPS:-}'" >&2; exit 1; }
# read_rate SHOT: the overlay's number in REPLY; false while it shows none ("FPS: -").
read_rate() {
  local text
  shot "$1" || return 1
  text=$("$QUILLO_READ_FPS" "$1" 2>>"$E2E_LOG") || return 1
  [[ $text =~ ^FPS:\ ([0-9]+\.[0-9])$ ]] || return 1
  REPLY=${BASH_REMATCH[1]}
}

for delay in 20000 100000; do
  # A screen of its own: the root window keeps the last run's frame, overlay and all.
  start_x -screen 0 640x360x24
  hack "fps$delay" --root --fps --delay "$delay" --seed 5
  if wait_for read_rate "$E2E_TMP/fps$delay.png"; then
    rate=$REPLY
    check "--delay $delay: the overlay reads $rate, between half of and one more than $((1000000 / delay)) a second" \
      awk -v r="$rate" -v most="$((1000000 / delay))" 'BEGIN { exit !(r >= most / 2 && r <= most + 1.05) }'
  else
    fail "--delay $delay: the overlay never showed a rate: $("$QUILLO_READ_FPS" "$E2E_TMP/fps$delay.png" 2>&1)"
  fi
  kill -TERM "$(cat "$E2E_TMP/fps$delay.pid")"
  expect_eq "--delay $delay: SIGTERM ends it by SIGTERM" 143 "$(wait_exit "fps$delay")"
done
