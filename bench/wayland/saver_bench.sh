#!/usr/bin/env bash
# saver_bench.sh BIN_DIR (`make bench-wayland`): the CPU the Wayland saver uses (cores
# busy, user plus system time over 10 s after a second's warm-up) on a private headless
# sway with one 1920 x 1080 output at 60 Hz and with two, beside the X11 hack at its
# default --delay on the root window of a 1920 x 1080 Xvfb. The compositor's own CPU
# (pixman compositing, in the Wayland runs) is shown apart.
# A benchmark, not a test: the figures depend on the machine and its load.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
export QUILLO_HACK=$bin/quillomarent QUILLO_POINTER=$bin/quillo-wayland-pointer
hz=$(getconf CLK_TCK)
seconds=10
# busy PID...: the cores each process keeps busy over the same $seconds, after a
# second's warm-up, one figure each.
busy() {
  local before=() pid i=0
  sleep 1
  for pid in "$@"; do before+=("$(awk '{print $14 + $15}' "/proc/$pid/stat")"); done
  sleep "$seconds"
  for pid in "$@"; do
    awk -v a="$(awk '{print $14 + $15}' "/proc/$pid/stat")" -v b="${before[$i]}" -v hz="$hz" -v s="$seconds" \
      'BEGIN {printf "%.2f ", (a - b) / hz / s}'
    i=$((i + 1))
  done
}

if [ "${QUILLO_BENCH_INSIDE:-}" == x11 ]; then
  "$QUILLO_HACK" --root &
  pid=$!
  echo "X11 hack, --root on 1920x1080 Xvfb, default --delay 16000: $(busy "$pid") cores busy"
  kill -TERM "$pid"
  wait "$pid"
  exit 0
fi

. "$here/../../tests/wayland/lib.sh"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
QUILLO_BENCH_INSIDE=x11 "$here/../../tools/xvfb-session" 1920x1080x24 "$0" "$@"
for outputs in 1 2; do
  config="output HEADLESS-1 resolution 1920x1080@60Hz position 0,0"
  [ "$outputs" == 2 ] && config="$config
output HEADLESS-2 resolution 1920x1080@60Hz position 1920,0"
  [ "$outputs" == 1 ] && config="$config
output HEADLESS-2 disable"
  start_sway "sway$outputs" "$config"
  saver "run$outputs"
  wait_for 15 lit HEADLESS-1 || { fail "the saver never drew"; exit 1; }
  sway_pid=$(compositor_pids "sway$outputs" | head -n1)
  read -r saver_cpu sway_cpu <<<"$(busy "$(pid_of "run$outputs")" "$sway_pid")"
  echo "Wayland saver, $outputs output(s) of 1920x1080 at 60 Hz: $saver_cpu cores busy (sway: $sway_cpu)"
  kill -TERM "$(pid_of "run$outputs")"
  wait_exit "run$outputs" 2 >/dev/null
  stop_compositor "sway$outputs"
done
