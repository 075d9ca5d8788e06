#!/usr/bin/env bash
# Outputs larger than a buffer should be: the saver's buffer is bounded (fewer pixels,
# stretched by the compositor with wp_viewporter) and the scene stays centred. Under
# headless sway, an output of 20000 x 600 (wider than GL's largest viewport, 16384,
# which once put the sphere left of centre) and one of 8192 x 8192 (a 4096 x 4096 buffer
# stretched) each show a whole sphere in the middle, read back scaled down with grim.
# The saver's peak memory is printed as a measure.
. "$(dirname "$0")/lib.sh"
start_sway sway "output HEADLESS-1 resolution 20000x600 position 0,0
output HEADLESS-2 resolution 8192x8192 position 0,600"

# shot OUTPUT FACTOR: the output scaled by FACTOR, in $E2E_TMP/OUTPUT.png.
shot() { grim -o "$1" -s "$2" - 2>>"$E2E_LOG" | convert png:- -alpha off "$E2E_TMP/$1.png" 2>>"$E2E_LOG"; }
# wide_centred: HEADLESS-1 at a tenth (2000 x 60) shows a sphere about as tall as the
# output, its centre within 1 % of the middle.
wide_centred() {
  local bw bh bx by
  shot HEADLESS-1 0.1 || return 1
  read -r bw bh bx by <<<"$(drawn_box "$E2E_TMP/HEADLESS-1.png")"
  echo "      drawn ${bw:-?}x${bh:-?} at ${bx:-?},${by:-?} in 2000x60" >"$E2E_TMP/why"
  [ -n "${by:-}" ] && (( bh >= 45 && bw >= 45 && bw <= 60 && bx + bw / 2 > 980 && bx + bw / 2 < 1020 ))
}
square_whole() { sphere_shown "$E2E_TMP/HEADLESS-2.png" 409 409 shot HEADLESS-2 0.05; }

saver run --seed 3
if wait_for wide_centred; then
  pass "20000 x 600: a whole sphere, centred"
else
  fail "20000 x 600: no centred sphere: $(cat "$E2E_TMP/why")"
fi
if wait_for square_whole; then
  pass "8192 x 8192: a whole sphere, centred"
else
  fail "8192 x 8192: no whole sphere: $(cat "$E2E_TMP/why")"
fi
check "the saver runs" running run
echo "memory: the saver's peak resident size $(awk '/VmHWM/ {print $2, $3}' "/proc/$(pid_of run)/status")"
kill -TERM "$(pid_of run)"
expect_eq "SIGTERM: ends by the signal" 143 "$(wait_exit run)"
