#!/usr/bin/env bash
# pace_inner.sh REPORT_DIR, inside a session with two monitors of 640 x 360 side by side
# (pace.sh). The frames a second are the saver's buffer swaps, which Wine's "wgl" trace
# channel logs one line each, with a timestamp: one swap shows a frame on both
# monitors. Printed, and held to the clock's 60 steps a second (at most 62, leniently for
# the trace's own timing) and to some frames at all. The steps a second come from two
# timed pictures of the left monitor matched to the render tool's frames of the seed the
# saver took from the clock (QUILLO_MATCH), held to 57-63. Then a key ends a saver that
# runs beside a CPU hog on every core: the time is printed, the ending asserted.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/spheres.sh"
report_nested_session "$1"

progress "the monitors Wine sees"
expect_eq "the monitors Wine sees" "monitor=0,0,640,360 monitor=640,0,1280,360 virtual=0,0,1280,360" \
  "$(probe monitors | paste -sd' ')"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
set_monitors absent
left=640x360+0+0 right=640x360+640+0
trace="$E2E_TMP/swaps.trace"

# Seconds (Wine's timestamps) of the swaps traced so far, one a line.
swap_times() { sed -n 's/^\([0-9.]*\):[0-9a-f]*:trace:wgl:[a-z_]*wglSwapBuffers.*/\1/p' "$trace"; }
swaps_at_least() { [ "$(swap_times | wc -l)" -ge "$1" ]; }

# The seed the saver takes from the clock in second $1: the seconds, then one draw of
# the generator scaled below 10,000,000 (whole: the draw's 15 bits over 2^15, times 10^7).
clock_seed() { echo $(((((($1 * 214013 + 2531011) & 0xFFFFFFFF) >> 16) & 0x7FFF) * 78125 / 256)); }
# The seconds in which the saver can have taken its seed from the clock, "NEWEST OLDEST":
# after its first GL call (its pixel format) and before its first swap, both placed on
# the wall clock by the newest swap traced (it swaps many times a second: about now), a
# second either side for that placing, and within its start and its window's showing.
seed_seconds() {
  now_ms
  awk -F: -v now="$REPLY" -v start="$((started_s - 1))" -v shown="$shown_s" '
    /^[0-9.]+:[0-9a-f]+:trace:wgl:/ {
      t = $1 + 0
      if (gl == "") gl = t
      if ($0 ~ /wglSwapBuffers/) { if (swap == "") swap = t; last = t }
    }
    END {
      if (swap == "") { print shown, start; exit }
      hi = int(now / 1000 - (last - swap)) + 1
      lo = int(now / 1000 - (last - gl)) - 1
      print (hi < shown ? hi : shown), (lo > start ? lo : start)
    }' "$trace"
}
# A picture of the left monitor into $1.png, with its time (now_ms, the middle of the
# grab alone; the conversion comes after) on a line "MS FILE" of $2.
timed_left() {
  local before
  now_ms
  before=$REPLY
  xwd -root -silent >"$1.xwd" || return 1
  now_ms
  echo "$(((before + REPLY) / 2)) $1.png" >>"$2"
  convert "xwd:$1.xwd" -crop "$left" +repage "$1.png"
}

# --- Frames a second on two monitors.
progress "the traced saver: its window and spheres"
xdotool mousemove 300 200
started_s=$(date +%s)
now_ms
started_ms=$REPLY
start traced env WINEDEBUG=+timestamp,trace+wgl bash -c 'exec wine "$1" /s 2>"$2"' traced "$QUILLO_SCR" "$trace"
saver=$(window WindowsScreenSaverClass "Screen Saver")
# The saver seeds from the clock before it shows its window.
shown_s=$(date +%s)
if [ -z "$saver" ]; then
  fail "no saver window on two monitors; on the screen:"
  screen_windows
elif wait_spheres "$E2E_TMP/traced" "$left" 320 180 "$right" 960 180; then
  pass "a sphere on each monitor"
  # From the swap after the spheres showed, the next 120: a frame rate over two seconds
  # at 60.
  first=$(swap_times | wc -l)
  progress "121 swaps after swap $first"
  if wait_for swaps_at_least $((first + 121)); then
    read -r frames seconds rate < <(swap_times | sed -n "$((first + 1))p;$((first + 121))p" | paste -sd' ' |
      awk '{ s = $2 - $1; printf "120 %.3f %.1f\n", s, (s > 0 ? 120 / s : 0) }')
    echo "measure: $frames frames on each of two monitors in $seconds s: $rate frames a second"
    check "at most 62 frames a second on each monitor ($rate)" awk -v r="$rate" 'BEGIN { exit !(r != "" && r + 0 <= 62) }'
    check "some frames at all ($rate a second)" awk -v r="$rate" 'BEGIN { exit !(r + 0 > 0) }'
    # Steps: two pictures about two seconds (120 frames) apart.
    progress "two timed pictures 120 swaps apart"
    times="$E2E_TMP/times"
    timed_left "$E2E_TMP/step_a" "$times"
    marked=$(swap_times | wc -l)
    if ! wait_for swaps_at_least $((marked + 120)); then
      fail "fewer than 120 frames after the first picture: $(($(swap_times | wc -l) - marked))"
    elif ! timed_left "$E2E_TMP/step_b" "$times"; then
      fail "the second picture could not be taken"
    else
      # Every step the saver can have made by the last picture, and a margin: a saver that
      # draws slowly on a loaded machine is far along its steps by then.
      now_ms
      step_frames=$(((REPLY - started_ms) * 66 / 1000 + 60))
      # Each second the seed can be of tried once, the newest first: a match takes seconds
      # on a loaded machine, so a bound that moved with the clock was never reached when
      # no seed matched.
      read -r newest oldest < <(seed_seconds)
      progress "the pictures matched to frames 1 to $step_frames of the seeds of seconds $newest down to $oldest"
      steps=""
      for ((second = newest; second >= oldest; second--)); do
        result=$(steps_per_second "$(clock_seed "$second")" 640 360 "$step_frames" "$times") || continue
        read -r srate sfirst slast sdiff sspan <<<"$result"
        awk -v d="$sdiff" 'BEGIN { exit !(d < 2) }' && { steps=$srate; break; }
      done
      if [ -n "$steps" ]; then
        echo "measure: frames $sfirst and $slast of seed $(clock_seed "$second") in $sspan s: $steps steps a second (difference $sdiff)"
        check "57 to 63 steps a second ($steps)" awk -v r="$steps" 'BEGIN { exit !(r >= 57 && r <= 63) }'
      else
        fail "the pictures match no frame of the seeds of seconds $newest down to $oldest; last: ${result:-none}"
      fi
    fi
  else
    fail "fewer than 121 frames after the spheres showed: $(($(swap_times | wc -l) - first))"
  fi
else
  fail "no sphere centred on each monitor; last seen: $(paste -sd' ' <<<"$SPHERES")"
fi
progress "a key ends the traced saver"
[ -n "$saver" ] && key_ends_saver traced "the traced saver: a key press" a

# --- A key beside a CPU hog on every core.
progress "the saver beside a CPU hog"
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
progress "the hog ended"
kill "$(cat "$E2E_TMP/hog.pid")" 2>/dev/null
wait_exit hog >/dev/null
