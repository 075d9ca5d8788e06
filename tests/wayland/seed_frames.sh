#!/usr/bin/env bash
# --seed S --frames N under headless sway with two outputs side by side, one at scale 2:
# each output comes to hold the frame quillomarent-render draws offscreen for the same
# seed, settings and frame count at that output's size in pixels (same_picture's
# tolerance), the scale-2 output drawn at twice its logical size, so one frame shows on
# both. With --fps the rate shows in each output's corner. Settings from the settings
# file reach the frames as flags do, a flag given winning over the file's line.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
# The sizes of the hack's window test, where the two GL paths are known to agree within
# the tolerance for every case below.
start_sway sway "output HEADLESS-1 resolution 320x240 position 0,0 scale 1
output HEADLESS-2 resolution 640x480 position 320,0 scale 2"

# shows OUTPUT EXPECTED FILE FPS: the output's picture, in FILE, is the expected frame;
# with FPS 1 the rate's corner is checked apart and left out of the comparison.
shows() {
  local h
  grab "$1" "$3" || return 1
  if [ "$4" == 1 ]; then
    h=$(identify -format '%h' "$3")
    cp "$3" "$3.fps.png"
    convert "$3" -fill black -draw "rectangle 0,$((h - 16)) 79,$((h - 1))" "$3"
  fi
  same_frame "$3" "$2"
}

# frames seed flags... (--fps for the saver alone)
cases=(
  "30 12345"
  "90 7 --main-colour 100 --change-rate 9 --coverage 100 --spawn-points 60"
  "1 0 --coverage 13 --spawn-points 33"
  "20 99 --fps --main-colour 40"
)
n=0
for row in "${cases[@]}"; do
  read -r frames seed settings <<<"$row"
  n=$((n + 1))
  what="$frames frames, seed $seed${settings:+, $settings}"
  fps=0
  [[ " $settings " == *" --fps "* ]] && fps=1
  # shellcheck disable=SC2086
  saver "run$n" --seed "$seed" --frames "$frames" $settings
  for output in "HEADLESS-1 320 240" "HEADLESS-2 640 480"; do
    read -r name w h <<<"$output"
    expected="$E2E_TMP/render$n-$name.png" shot="$E2E_TMP/out$n-$name.png"
    # shellcheck disable=SC2086
    "$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" ${settings//--fps/} --out "$expected"
    convert "$expected" -alpha off "$expected"
    [ "$fps" == 1 ] && convert "$expected" -fill black -draw "rectangle 0,$((h - 16)) 79,$((h - 1))" "$expected"
    wait_for shows "$name" "$expected" "$shot" "$fps"
    expect_eq "$what, $name: the picture's size" "${w}x$h" "$(identify -format '%wx%h' "$shot")"
    same_picture "$what, $name" "$shot" "$expected"
    if [ "$fps" == 1 ]; then
      check "$what, $name: the frame rate shows in the corner" test "$(lit_percent "$shot.fps.png" "80x16+0+$((h - 16))")" -gt 0
    fi
  done
  kill -TERM "$(pid_of "run$n")"
  expect_eq "$what: SIGTERM while holding the last frame ends by the signal" 143 "$(wait_exit "run$n")"
done

# The settings file: its lines as the flags, the command line's colour over the file's,
# a bad line warned about and ignored.
mkdir -p "$XDG_CONFIG_HOME/quillomarent"
conf="$XDG_CONFIG_HOME/quillomarent/quillomarent.conf"
printf '# mine\r\nmain-colour = 40\r\ncoverage = 13\r\nspawn-points = 33\r\nbogus = 1\r\n' >"$conf"
saver file --seed 5 --frames 20 --main-colour 100
for output in "HEADLESS-1 320 240" "HEADLESS-2 640 480"; do
  read -r name w h <<<"$output"
  expected="$E2E_TMP/render-file-$name.png" shot="$E2E_TMP/out-file-$name.png"
  "$QUILLO_RENDER" --width "$w" --height "$h" --frames 20 --seed 5 --main-colour 100 --coverage 13 --spawn-points 33 \
    --out "$expected"
  convert "$expected" -alpha off "$expected"
  wait_for shows "$name" "$expected" "$shot" 0
  same_picture "settings from the file, $name" "$shot" "$expected"
done
kill -TERM "$(pid_of file)"
expect_eq "the run with the settings file ends by SIGTERM" 143 "$(wait_exit file)"
check "the bad line's warning, with the file and line" \
  grep -qxF "quillomarent: $conf:5: unknown setting 'bogus'; the line is ignored" "$E2E_LOG"
rm -r "$XDG_CONFIG_HOME"
