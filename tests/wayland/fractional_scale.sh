#!/usr/bin/env bash
# At a fractional scale (150 %) the saver draws exactly the output's device pixels, not
# the next whole scale's, which the compositor would shrink (sway by dropping rows and
# columns, breaking the thin bolts; KWin by filtering): on a 1920 x 1080 output at scale
# 1.5 its buffers are 1920 x 1080 and the output holds the frame quillomarent-render
# draws at 1920 x 1080 for the same seed and count (all but a few pixels). Both
# compositors send wl_output.scale 2 there:
# - sway 1.7 offers no wp_fractional_scale_v1: the device size is the output's mode
#   and xdg-output's logical size (1280 x 720) the viewport's destination;
# - KWin 5.27 offers it: its preferred scale, with wp_viewporter.
# A whole scale keeps its buffer scale: GNOME at 200 % (mutter 43 nested, its layout in
# device pixels, so xdg-output's logical size is the mode's, 1280 x 720, for a 640 x 360
# window) draws 1280 x 720 at buffer scale 2, not the window's units stretched.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
frames=30 seed=12345
expected="$E2E_TMP/render.png"
"$QUILLO_RENDER" --width 1920 --height 1080 --frames "$frames" --seed "$seed" --out "$expected"
convert "$expected" -alpha off "$expected"

# device_pixels WHAT GRAB OUTPUT: the saver, its buffers and its picture on OUTPUT, read
# with GRAB (grab or kwin_grab).
device_pixels() {
  local what=$1 grabber=$2 output=$3 log="$E2E_TMP/$1.log" shot="$E2E_TMP/$1.png" made differ
  shows() { "$grabber" "$output" "$shot" && same_frame "$shot" "$expected"; }
  saver_logged "$what-saver" "$log" --seed "$seed" --frames "$frames"
  wait_for shows
  expect_eq "$what: the picture's size" 1920x1080 "$(identify -format '%wx%h' "$shot")"
  same_picture "$what: the 1920 x 1080 frame" "$shot" "$expected"
  # Drawn at the device's pixels the two GL paths agree exactly here; a shrunk buffer
  # leaves thousands of pixels apart (2616 off by more than 10 % on sway, before).
  differ=$(changed_pixels "$shot" "$expected")
  check "$what: ${differ:-?} pixels differ from the frame at all, below 0.01 % (207)" test "${differ:-207}" -lt 207
  made=$(buffers_made "$log" | cut -d' ' -f1 | uniq | tr '\n' ' ')
  echo "$what: buffers made, in order: $made"
  expect_eq "$what: the last buffers made" 1920x1080 "$(buffers_made "$log" | tail -n1 | cut -d' ' -f1)"
  expect_eq "$what: no buffer of the whole scale above (2560x1440)" "" "$(buffers_made "$log" | grep '^2560x1440 ')"
  kill -TERM "$(pid_of "$what-saver")"
  expect_eq "$what: SIGTERM ends it by the signal" 143 "$(wait_exit "$what-saver")"
}

SWAY_OUTPUTS=1 start_sway sway "output HEADLESS-1 resolution 1920x1080 position 0,0 scale 1.5"
device_pixels sway grab HEADLESS-1
stop_compositor sway

if /usr/bin/python3 -c 'import dbus' 2>/dev/null && [ -x "${QUILLO_KWIN_KEY:-}" ]; then
  # KWin takes the output's size in logical units.
  KWIN_SCALE=1.5 start_kwin kwin 1280 720 1
  device_pixels kwin kwin_grab Virtual-0
else
  fail "python3-dbus or QUILLO_KWIN_KEY is missing: KWin is not tried (tools/install-deps installs it)"
fi

# GNOME: the whole picture at 1280 x 720, every buffer 1280 x 720 at buffer scale 2.
if command -v mutter >/dev/null; then
  frames=20 seed=4242
  expected="$E2E_TMP/render-mutter.png" shot="$E2E_TMP/mutter.png"
  "$QUILLO_RENDER" --width 1280 --height 720 --frames "$frames" --seed "$seed" --out "$expected"
  convert "$expected" -alpha off "$expected"
  MUTTER_SCALE=2 start_mutter_nested nested 1280 720 1
  saver_logged mutter-saver "$E2E_TMP/mutter.log" --seed "$seed" --frames "$frames"
  mutter_shows() { mutter_grab "$shot" && same_frame "$shot" "$expected"; }
  wait_for mutter_shows
  same_picture "mutter at scale 2: the 1280 x 720 frame" "$shot" "$expected"
  expect_eq "mutter at scale 2: the buffers made" 1280x720 "$(buffers_made "$E2E_TMP/mutter.log" | cut -d' ' -f1 | sort -u)"
  expect_eq "mutter at scale 2: the buffer scale" 2 \
    "$(sed -n 's/.*-> wl_surface@[0-9]*\.set_buffer_scale(\([0-9]*\)).*/\1/p' "$E2E_TMP/mutter.log" | sort -u)"
  kill -TERM "$(pid_of mutter-saver)"
  expect_eq "mutter at scale 2: SIGTERM ends it by the signal" 143 "$(wait_exit mutter-saver)"
else
  fail "mutter is not installed: GNOME is not tried (tools/install-deps installs it)"
fi
