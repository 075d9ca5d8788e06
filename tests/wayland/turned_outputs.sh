#!/usr/bin/env bash
# Outputs turned a quarter (sway `transform 90`) show a whole, upright sphere: each holds
# the frame quillomarent-render draws for the same seed and count at the output's size
# as it stands (same_picture's tolerance), portrait, not the landscape mode's. One at
# scale 1 (640 x 480 turned: 480 x 640) and one at 1.5 (1920 x 1080 turned: 1080 x 1920
# device pixels, 720 x 1280 logical), where the mode's sides swap before they give the
# device size. In the fallback (a fullscreen xdg_toplevel; weston on its X11 back end in
# a private Xvfb, its output turned by weston.ini) the buffer is portrait too, and the
# landscape panel shows the portrait frame turned as the output is.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
frames=30 seed=777
start_sway sway "output HEADLESS-1 resolution 640x480 position 0,0 transform 90
output HEADLESS-2 resolution 1920x1080 position 480,0 transform 90 scale 1.5"

saver_logged run "$E2E_TMP/run.log" --seed "$seed" --frames "$frames"
# shows OUTPUT EXPECTED FILE: the output's picture, in FILE, is the expected frame.
shows() { grab "$1" "$3" && same_frame "$3" "$2"; }
for output in "HEADLESS-1 480 640" "HEADLESS-2 1080 1920"; do
  read -r name w h <<<"$output"
  expected="$E2E_TMP/render-$name.png" shot="$E2E_TMP/$name.png"
  "$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" --out "$expected"
  convert "$expected" -alpha off "$expected"
  wait_for shows "$name" "$expected" "$shot"
  expect_eq "$name turned: the picture's size" "${w}x$h" "$(identify -format '%wx%h' "$shot")"
  check "$name turned: a whole sphere" whole_sphere "$shot" "$w" "$h"
  same_picture "$name turned: the upright ${w} x $h frame" "$shot" "$expected"
  # As at a fractional scale unturned: drawn at the device's pixels, all but a few agree.
  differ=$(changed_pixels "$shot" "$expected")
  check "$name turned: ${differ:-?} pixels differ from the frame at all, below 0.01 %" \
    test "${differ:-$((w * h))}" -lt $((w * h / 10000))
done
echo "buffers made: $(buffers_made "$E2E_TMP/run.log" | cut -d' ' -f1 | sort -u | tr '\n' ' ')"
expect_eq "a buffer of the turned output's device pixels (1080x1920) was made" yes \
  "$(buffers_made "$E2E_TMP/run.log" | grep -q '^1080x1920 ' && echo yes)"
kill -TERM "$(pid_of run)"
expect_eq "SIGTERM ends it by the signal" 143 "$(wait_exit run)"

# weston: the X11 window is the panel, 640 x 360; the output stands 360 x 640.
for tool in weston Xvfb; do
  command -v "$tool" >/dev/null || { fail "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
start xvfb Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 800x600x24 3>"$E2E_TMP/xvfb.display"
E2E_COMPOSITORS+=(xvfb)
wait_for test -s "$E2E_TMP/xvfb.display" || { fail "Xvfb did not start"; exit 1; }
panel=":$(head -n1 "$E2E_TMP/xvfb.display")"
printf '[core]\nidle-time=0\n[output]\nname=X1\nmode=640x360\ntransform=rotate-90\n' >"$E2E_TMP/weston.ini"
chmod 644 "$E2E_TMP/weston.ini"
runtime_dir weston
run=$REPLY
start weston "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP" XDG_RUNTIME_DIR="$run" DISPLAY="$panel" \
  weston --config="$E2E_TMP/weston.ini" --backend=x11-backend.so --use-pixman --socket=wayland-1
E2E_COMPOSITORS+=(weston)
wait_for has_socket "$run" || { fail "weston did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1
expected="$E2E_TMP/render-weston.png" turned="$E2E_TMP/render-weston-turned.png" shot="$E2E_TMP/weston.png"
"$QUILLO_RENDER" --width 360 --height 640 --frames "$frames" --seed "$seed" --out "$expected"
# weston's rotate-90 shows the output's top at the panel's left: the frame a quarter
# turn anticlockwise.
convert "$expected" -alpha off -rotate 270 "$turned"
panel_shows() {
  DISPLAY=$panel import -window root "$shot" 2>>"$E2E_LOG" && convert "$shot" -alpha off -crop 640x360+0+0 +repage "$shot" &&
    same_frame "$shot" "$turned"
}
saver_logged fallback "$E2E_TMP/fallback.log" --seed "$seed" --frames "$frames"
wait_for panel_shows
same_picture "weston turned: the panel shows the upright 360 x 640 frame, turned with the output" "$shot" "$turned"
expect_eq "weston turned: the buffers made" 360x640 "$(buffers_made "$E2E_TMP/fallback.log" | cut -d' ' -f1 | sort -u)"
kill -TERM "$(pid_of fallback)"
expect_eq "weston turned: SIGTERM ends it by the signal" 143 "$(wait_exit fallback)"
