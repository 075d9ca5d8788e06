#!/usr/bin/env bash
# Without the layer shell (weston's headless back end): the saver falls back to a
# fullscreen xdg_toplevel titled "Quillomarent", which covers the output with a whole
# sphere (read back with weston-screenshooter), and ends on SIGTERM by that signal (143
# in a shell), as the hack does.
. "$(dirname "$0")/lib.sh"
for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
start_weston weston 640 360

saver run --seed 4
mkdir -p "$E2E_TMP/shots"
# shot_weston: a picture of the whole output, the newest in $E2E_TMP/shots/last.png.
shot_weston() {
  local file
  (cd "$E2E_TMP/shots" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>>"$E2E_LOG") || return 1
  file=$(ls "$E2E_TMP/shots"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [ -n "$file" ] && convert "$file" -alpha off "$E2E_TMP/shots/last.png"
}
expect_sphere "the fallback covers weston's output" "$E2E_TMP/shots/last.png" 640 360 shot_weston
check "the saver runs" running run
kill -TERM "$(pid_of run)"
# How soon is a measure (bench/), not a check: the ceiling is only for the ending itself.
read -r rc ms <<<"$(exit_ms run "$E2E_WAIT")"
expect_eq "SIGTERM: ends by the signal" 143 "$rc"
echo "time: SIGTERM ended it in ${ms:-?} ms"
