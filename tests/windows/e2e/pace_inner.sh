#!/usr/bin/env bash
# pace_inner.sh REPORT_DIR, inside a session with two monitors of 640 x 360 side by side
# (pace.sh). The frames a second are the saver's buffer swaps, which Wine's "wgl" trace
# channel logs one line each, with a timestamp: one swap shows a frame on both
# monitors. Printed, and held to the clock's 60 steps a second (at most 62, leniently for
# the trace's own timing) and to some frames at all. Then a key ends a saver that runs
# beside a CPU hog on every core: the time is printed, the ending asserted.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/spheres.sh"
report_nested_session "$1"

expect_eq "the monitors Wine sees" "monitor=0,0,640,360 monitor=640,0,1280,360 virtual=0,0,1280,360" \
  "$(probe monitors | paste -sd' ')"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
set_monitors absent
left=640x360+0+0 right=640x360+640+0
trace="$E2E_TMP/swaps.trace"

# Seconds (Wine's timestamps) of the swaps traced so far, one a line.
swap_times() { sed -n 's/^\([0-9.]*\):[0-9a-f]*:trace:wgl:[a-z_]*wglSwapBuffers.*/\1/p' "$trace"; }
swaps_at_least() { [ "$(swap_times | wc -l)" -ge "$1" ]; }

# --- Frames a second on two monitors.
xdotool mousemove 300 200
start traced env WINEDEBUG=+timestamp,trace+wgl bash -c 'exec wine "$1" /s 2>"$2"' traced "$QUILLO_SCR" "$trace"
saver=$(window WindowsScreenSaverClass "Screen Saver")
if [ -z "$saver" ]; then
  fail "no saver window on two monitors; on the screen:"
  screen_windows
elif wait_spheres "$E2E_TMP/traced" "$left" 320 180 "$right" 960 180; then
  pass "a sphere on each monitor"
  # From the swap after the spheres showed, the next 120: a frame rate over two seconds
  # at 60.
  first=$(swap_times | wc -l)
  if wait_for swaps_at_least $((first + 121)); then
    read -r frames seconds rate < <(swap_times | sed -n "$((first + 1))p;$((first + 121))p" | paste -sd' ' |
      awk '{ s = $2 - $1; printf "120 %.3f %.1f\n", s, (s > 0 ? 120 / s : 0) }')
    echo "measure: $frames frames on each of two monitors in $seconds s: $rate frames a second"
    check "at most 62 frames a second on each monitor ($rate)" awk -v r="$rate" 'BEGIN { exit !(r != "" && r + 0 <= 62) }'
    check "some frames at all ($rate a second)" awk -v r="$rate" 'BEGIN { exit !(r + 0 > 0) }'
  else
    fail "fewer than 121 frames after the spheres showed: $(($(swap_times | wc -l) - first))"
  fi
else
  fail "no sphere centred on each monitor; last seen: $(paste -sd' ' <<<"$SPHERES")"
fi
[ -n "$saver" ] && key_ends_saver traced "the traced saver: a key press" a

# --- A key beside a CPU hog on every core.
start hog stress-ng --cpu "$(nproc)" --timeout 120
check "the CPU hog runs" wait_for bash -c "pgrep -P \$(cat '$E2E_TMP/hog.pid') >/dev/null"
xdotool mousemove 300 200
if start_full_screen loaded /s && wait_spheres "$E2E_TMP/loaded" "$left" 320 180 "$right" 960 180; then
  pass "beside the hog: a sphere on each monitor"
  key_ends_saver loaded "beside the hog, a key press" a
elif [ -n "$saver" ]; then
  fail "beside the hog: no sphere centred on each monitor; last seen: $(paste -sd' ' <<<"$SPHERES")"
  key_ends_saver loaded "beside the hog, a key press" a
fi
kill "$(cat "$E2E_TMP/hog.pid")" 2>/dev/null
wait_exit hog >/dev/null
