#!/usr/bin/env bash
# saver_bench.sh BIN_DIR (`make bench-wayland`): the CPU the Wayland saver uses (cores
# busy, user plus system time over 10 s after a second's warm-up) and the frame rate it
# reaches on a private headless sway with one 1920 x 1080 output at 60 Hz and with two,
# beside the X11 hack at its default --delay on the root window of a 1920 x 1080 Xvfb.
# The compositor's own CPU (pixman compositing) is shown apart.
# A benchmark, not a test: the figures depend on the machine and its load.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
export QUILLO_HACK=$bin/quillomarent QUILLO_POINTER=$bin/quillo-wayland-pointer
hz=$(getconf CLK_TCK)
seconds=10
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# busy PID...: the cores each process keeps busy over the same $seconds, after a
# second's warm-up, one figure each.
busy() {
  local before=() pid i=0
  sleep 1
  for pid in "$@"; do before+=("$(ticks "$pid")"); done
  sleep "$seconds"
  for pid in "$@"; do
    awk -v a="$(ticks "$pid")" -v b="${before[$i]}" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f ", (a - b) / hz / s}'
    i=$((i + 1))
  done
}
now() { date +%s.%N; }
# held_after PID: seconds from now until a --frames run holds its last frame: the last
# moment its CPU time grew, once it has not grown for half a second.
held_after() {
  local start last before after t
  start=$(now)
  last=$start
  before=$(ticks "$1")
  while :; do
    sleep 0.02
    after=$(ticks "$1")
    t=$(now)
    if [ "$after" != "$before" ]; then last=$t; before=$after
    elif awk -v t="$t" -v l="$last" 'BEGIN {exit !(t - l > 0.5)}'; then break; fi
  done
  awk -v l="$last" -v s="$start" 'BEGIN {print l - s}'
}

if [ "${QUILLO_BENCH_INSIDE:-}" == x11 ]; then
  "$QUILLO_HACK" --root &
  pid=$!
  echo "X11 hack, --root on 1920x1080 Xvfb, default --delay 16000: $(busy "$pid")cores busy"
  kill -TERM "$pid"
  wait "$pid"
  for frames in 60 360; do
    "$QUILLO_HACK" --root --frames "$frames" &
    pid=$!
    eval "held$frames=$(held_after "$pid")"
    kill -TERM "$pid"
    wait "$pid"
  done
  awk -v a="$held360" -v b="$held60" 'BEGIN {printf "  frames: %.1f a second\n", 300 / (a - b)}'
  exit 0
fi

. "$here/../../tests/wayland/lib.sh"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
QUILLO_BENCH_INSIDE=x11 "$here/../../tools/xvfb-session" 1920x1080x24 "$0" "$@"
for outputs in 1 2; do
  config="output HEADLESS-1 resolution 1920x1080@60Hz position 0,0"
  if [ "$outputs" == 2 ]; then
    config="$config
output HEADLESS-2 resolution 1920x1080@60Hz position 1920,0"
  fi
  start_sway "sway$outputs" "$config"
  # sway 1.7's headless back end cannot disable an output: with one output wanted, the
  # second is made 1 x 1 pixel, which costs next to nothing to draw.
  [ "$outputs" == 1 ] && swaymsg output HEADLESS-2 resolution 1x1 >/dev/null 2>&1
  saver "run$outputs"
  wait_for 15 lit HEADLESS-1 || { fail "the saver never drew"; exit 1; }
  sway_pid=$(compositor_pids "sway$outputs" | head -n1)
  read -r saver_cpu sway_cpu <<<"$(busy "$(pid_of "run$outputs")" "$sway_pid")"
  kill -TERM "$(pid_of "run$outputs")"
  wait_exit "run$outputs" 2 >/dev/null
  # The frame rate: the 300 frames between a run of 60 and a run of 360.
  for frames in 60 360; do
    saver "f$frames-$outputs" --frames "$frames"
    eval "held$frames=$(held_after "$(pid_of "f$frames-$outputs")")"
    kill -TERM "$(pid_of "f$frames-$outputs")"
    wait_exit "f$frames-$outputs" 2 >/dev/null
  done
  echo "Wayland saver, $outputs output(s) of 1920x1080 at 60 Hz: $saver_cpu cores busy (sway: $sway_cpu)"
  awk -v a="$held360" -v b="$held60" -v c="$saver_cpu" 'BEGIN {
    printf "  frames: %.1f a second on every output; %.1f ms of the saver'"'"'s CPU a frame\n", 300 / (a - b), c * 1000 * (a - b) / 300 }'
  stop_compositor "sway$outputs"
done
