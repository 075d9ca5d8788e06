#!/usr/bin/env bash
# --seed S --frames N: the frame the hack leaves in a window equals what
# quillomarent-render draws offscreen for the same seed, settings, frame count and size
# (same_picture's tolerance). Settings outside the dialog's ranges are bounded alike in both. With --fps the
# frame rate shows in the bottom-left corner and the rest of the frame is the same, so
# the overlay leaves the scene's GL state as it found it.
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
  if wait_still "$E2E_TMP/hack$n.png" "$WIN_ID" 10; then
    a="$E2E_TMP/a.png" b="$E2E_TMP/b.png"
    convert "$E2E_TMP/hack$n.png" -alpha off "$a"
    convert "$E2E_TMP/render$n.png" -alpha off "$b"
    if [ "$fps" == 1 ]; then
      # The text's box: at most "FPS: 9999.9" in 6-pixel cells on a 4-pixel margin.
      corner="80x16+0+$((h - 16))"
      check "$what: the frame rate shows in the corner" test "$(lit_percent "$a" "$corner")" -gt 0
      for image in "$a" "$b"; do convert "$image" -fill black -draw "rectangle 0,$((h - 16)) 79,$((h - 1))" "$image"; done
    fi
    same_picture "$what" "$a" "$b"
  else
    fail "$what: the window never held a drawn frame"
  fi
  kill -TERM "$(cat "$E2E_TMP/run$n.pid")"
  expect_eq "$what: SIGTERM while holding the last frame" 0 "$(wait_exit "run$n" 2)"
  close_window
done
