#!/usr/bin/env bash
# --seed S --frames N: the frame the hack leaves in a window equals what
# quillomarent-render draws offscreen for the same seed, settings, frame count and size
# (mean channel difference below 2 of 255, fewer than 0.5 % of pixels off by more than
# 10 %). Settings outside the dialog's ranges are bounded alike in both. With --fps the
# frame rate shows in the bottom-left corner and the rest of the frame is the same, so
# the overlay leaves the scene's GL state as it found it. Without --seed, under a clock
# held at one second, one window gets the same frame twice and another window another.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
start_x -screen 0 800x600x24

# size frames seed flags... (--fps for the hack alone)
cases=(
  "480 270 30 12345"
  "320 240 90 7 --main-colour 100 --change-rate 9 --coverage 100 --spawn-points 60"
  "201 149 1 0 --coverage 13 --spawn-points 33"
  "320 240 30 99 --fps --main-colour 40"
)
n=0
# held_like_render N W H FPS: the window of run N holds a drawn frame, and it matches the
# render of the same frame: mean channel difference below 2, fewer than 0.5 % of the
# pixels off by more than 10 %. With FPS 1 the frame rate shows in its corner, which is
# left out of the comparison. The measures in MEASURES.
held_like_render() {
  local n=$1 w=$2 h=$3 fps=$4 shot="$E2E_TMP/hack$n.png" skip="" mean far
  MEASURES=""
  [ -f "$shot" ] || shot_window "$shot" "$WIN_ID" || return 1
  held_still "$shot" "$WIN_ID" || return 1
  if [ "$fps" == 1 ]; then
    # The text's box: at most "FPS: 9999.9" in 6-pixel cells on a 4-pixel margin.
    skip="80x16+0+$((h - 16))"
    [ "$(lit_percent "$shot" "$skip")" -gt 0 ] || { MEASURES="no frame rate in the corner"; return 1; }
  fi
  read -r mean far <<<"$("$QUILLO_PIXELS" compare "$shot" "$E2E_TMP/render$n.png" $skip)"
  [ -n "${far:-}" ] || { MEASURES="compare measured nothing"; return 1; }
  MEASURES="mean channel difference $mean, $far of $((w * h)) pixels off by more than 10 %"
  [ "$fps" == 1 ] && MEASURES+=", the frame rate in the corner"
  awk -v m="$mean" -v o="$far" -v t="$((w * h))" 'BEGIN {exit !(m < 2 && o < 0.005 * t)}'
}

for row in "${cases[@]}"; do
  read -r w h frames seed settings <<<"$row"
  n=$((n + 1))
  what="${w}x$h, $frames frames, seed $seed${settings:+, $settings}"
  fps=0
  [[ " $settings " == *" --fps "* ]] && fps=1
  open_window "$w" "$h"
  # shellcheck disable=SC2086
  hack "run$n" --window-id "$WIN_ID" --delay 0 --seed "$seed" --frames "$frames" $settings
  # shellcheck disable=SC2086
  "$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" ${settings//--fps/} \
    --out "$E2E_TMP/render$n.png"
  # The held frame is the one to measure: a run still drawing (a loaded machine slows
  # it) may show two equal pictures in a row before it reaches its last frame, so the
  # wait goes on until a still picture also matches the render.
  if wait_for held_like_render "$n" "$w" "$h" "$fps"; then
    pass "$what: the held frame matches the render ($MEASURES)"
  else
    fail "$what: the window never held a frame like the render (last: ${MEASURES:-no drawn still frame})"
  fi
  kill -TERM "$(cat "$E2E_TMP/run$n.pid")"
  expect_eq "$what: SIGTERM while holding the last frame ends it by SIGTERM" 143 "$(wait_exit "run$n")"
  close_window
done

# Without --seed the clock seeds the scene, and the window's id is mixed into it: with the
# clock held at one second (faketime), two runs on one window draw the same frame, and a
# run on another window draws another.
# libfaketime gives each process a semaphore and a shared-memory object named by its pid
# and removes them at a normal exit; a process ended by a signal leaves them behind, and a
# later faketime(1) that gets the same pid fails ("sem_open: File exists").
clock_run() {
  local pid
  hack "$1" --window-id "$2" --delay 0 --frames 20
  wait_still "$E2E_TMP/$1.png" "$2" || fail "$1: the window never held a drawn frame"
  pid=$(cat "$E2E_TMP/$1.pid")
  kill -TERM "$pid"
  wait_exit "$1" >/dev/null
  rm -f "/dev/shm/sem.faketime_sem_$pid" "/dev/shm/faketime_shm_$pid"
}
QUILLO_HACK_PLAIN=$QUILLO_HACK
QUILLO_HACK=$E2E_TMP/held-hack
# The hack itself under libfaketime (faketime(1) would run it as a child, out of reach
# of the signals sent to the pid that `start` records); a sanitized hack is told to
# accept the preloaded library ahead of its runtime.
faketime_lib=$("$(dirname "$0")/../../tools/libfaketime") || { fail "no libfaketime"; exit 1; }
printf '#!/bin/sh\nASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" FAKETIME="@2026-01-01 00:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="%s" exec "%s" "$@"\n' \
  "$faketime_lib" "$QUILLO_HACK_PLAIN" >"$QUILLO_HACK"
chmod +x "$QUILLO_HACK"
open_window 200 150
first=$WIN_ID
clock_run clockA1 "$first"
clock_run clockA2 "$first"
# The first window stays open (ended at exit): a window made after it was closed could
# be given the same id.
open_window 200 150
clock_run clockB "$WIN_ID"
close_window
QUILLO_HACK=$QUILLO_HACK_PLAIN
check "no --seed, one held second: the same window draws the same frame twice" \
  test "$(changed_pixels "$E2E_TMP/clockA1.png" "$E2E_TMP/clockA2.png")" -eq 0
different=$(changed_pixels "$E2E_TMP/clockA1.png" "$E2E_TMP/clockB.png")
check "no --seed, one held second: window $WIN_ID draws another frame than window $first ($different pixels differ)" \
  test "$different" -gt 300
