#!/usr/bin/env bash
# saver_bench.sh WINDOWS_BIN: the saver's frames a second per monitor, steps a second
# and CPU cores, before (the build bench/baseline.sh makes) and after (WINDOWS_BIN), on
# one monitor of 1280 x 720 and on two side by side, each in a session of its own
# (tools/wine-session; two monitors through Xephyr). One table per case.
# - frames: the program's own buffer swaps, from Wine's "wgl" trace with timestamps (one
#   swap shows a frame on every monitor);
# - CPU cores: the program's process (all its threads, Mesa's included) from /proc, and
#   with it the prefix's wineserver and the session's X servers, which do the work of
#   its messages and of showing its frames;
# - steps: before, one a frame; after, saver_bench.exe's frame counter, the saver in its
#   process.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "${1:-}" != --inside ]; then
  bin=$(cd "$1" && pwd)
  # Its build takes every core bench/baseline.sh sees: six, as this machine is shared.
  old=$(taskset -c 0-5 "$root/bench/baseline.sh" windows)
  QUILLO_SCREEN=1280x720x24 "$root/tools/wine-session" bash "$0" --inside "$old" "$bin"
  QUILLO_SCREEN=2600x800x24 QUILLO_MONITORS="1280x720+0+0 1280x720+1280+0" \
    "$root/tools/wine-session" bash "$0" --inside "$old" "$bin"
  exit
fi
old=$2 bin=$3
span=4  # seconds measured, after the first 60 frames
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

swap_times() { sed -n 's/^\([0-9.]*\):[0-9a-f]*:trace:wgl:[a-z_]*wglSwapBuffers.*/\1/p' "$1"; }
cpu_ticks() { cat "${@/#//proc/}" 2>/dev/null | sed 's/^[^)]*) //' | awk '{ t += $12 + $13 } END { print t + 0 }'; }
# The prefix's wineserver and this session's X servers.
helpers() {
  local pid
  for pid in $(pgrep -x wineserver); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid/stat"
  done
  for pid in ${QUILLO_XVFB_PID:-} ${QUILLO_XEPHYR_PID:-}; do echo "$pid/stat"; done
}

# figures SCR: "FRAMES CORES ALL_CORES" of SCR /s.
figures() {
  local trace="$tmp/trace" pid n0 t0 c0 c1 a0 a1 t1 w0 w1 others
  WINEDEBUG=+timestamp,trace+wgl wine "$1" /s 2>"$trace" &
  pid=$!
  until [ "$(swap_times "$trace" | wc -l)" -ge 60 ]; do
    kill -0 "$pid" 2>/dev/null || { echo "- - -"; return; }
    sleep 0.1
  done
  others=$(helpers)
  n0=$(swap_times "$trace" | wc -l) c0=$(cpu_ticks "$pid/stat") a0=$(cpu_ticks $others) w0=$(date +%s.%N)
  sleep "$span"
  c1=$(cpu_ticks "$pid/stat") a1=$(cpu_ticks $others) w1=$(date +%s.%N)
  swap_times "$trace" | sed -n "$((n0 + 1)),\$p" >"$tmp/times"
  xdotool key a
  wait "$pid" || true
  t0=$(head -n1 "$tmp/times") t1=$(awk -v w0="$w0" -v w1="$w1" -v t0="$t0" 'NR == 1 || $1 - t0 <= w1 - w0 { last = $1 } END { print last }' "$tmp/times")
  awk -v n="$(awk -v t0="$t0" -v t1="$t1" '$1 >= t0 && $1 <= t1' "$tmp/times" | wc -l)" -v t0="$t0" -v t1="$t1" \
      -v c="$((c1 - c0))" -v a="$((c1 - c0 + a1 - a0))" -v hz="$(getconf CLK_TCK)" -v w="$(awk -v a="$w0" -v b="$w1" 'BEGIN { print b - a }')" \
      'BEGIN { printf "%.2f %.2f %.2f\n", (t1 > t0 ? (n - 1) / (t1 - t0) : 0), c / hz / w, a / hz / w }'
}

read -r old_frames old_cores old_all <<<"$(figures "$old/Quillomarent.scr")"
read -r new_frames new_cores new_all <<<"$(figures "$bin/Quillomarent.scr")"
line=$(wine "$bin/saver_bench.exe" 2>/dev/null | tr -d '\r')
new_steps=$(sed -n 's/.*steps=\([0-9.]*\).*/\1/p' <<<"$line")
monitors=$(sed -n 's/.*monitors=\([0-9]*\).*/\1/p' <<<"$line")
echo "saver on $monitors monitor(s) of 1280 x 720 (Wine, Mesa's software GL); load average $(cut -d' ' -f1 /proc/loadavg)"
printf '  %-30s %10s %10s\n' "" before after
printf '  %-30s %10s %10s\n' "frames a second per monitor" "$old_frames" "$new_frames"
printf '  %-30s %10s %10s\n' "steps a second" "$old_frames" "$new_steps"
printf '  %-30s %10s %10s\n' "CPU cores, the saver" "$old_cores" "$new_cores"
printf '  %-30s %10s %10s\n' "CPU cores, with wineserver, X" "$old_all" "$new_all"
