#!/usr/bin/env bash
# saver_bench.sh BIN_DIR [BEFORE_BIN_DIR] (`make bench-wayland`): the Wayland saver on a
# private headless sway with one 1920 x 1080 output at 60 Hz and with two, before and
# after side by side in one run. BEFORE_BIN_DIR defaults to the programs of the older
# head that bench/baseline.sh builds. For each build and output count:
# - frames a second on each output: buffers the saver attached to each of its surfaces
#   over 10 s after a second's warm-up, counted in its own protocol log (WAYLAND_DEBUG);
# - steps a second: 300 over the time between a --frames 60 run and a --frames 360 run
#   holding their last step (the last moment each one's CPU time grew, once it has not
#   grown for half a second);
# - CPU cores busy, user plus system time over the same 10 s, the saver's and sway's;
# - milliseconds from SIGTERM, sent while it draws, to the saver's exit.
# A benchmark, not a test: the figures depend on the machine and its load.
set -u
after=$(cd "${1:-build/native/bin}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
before=${2:-}
if [ -z "$before" ]; then
  before=$("$here/../baseline.sh" native) || { echo "saver_bench.sh: no older build to compare with" >&2; exit 1; }
fi
before=$(cd "$before" && pwd) || exit 1
export QUILLO_HACK=$after/quillomarent QUILLO_POINTER=$after/quillo-wayland-pointer QUILLO_PIXELS=$after/quillo-pixels
hz=$(getconf CLK_TCK)
seconds=10
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
# held_after PID: seconds from now until a --frames run holds its last step.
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

. "$here/../../tests/wayland/lib.sh"

# measure BIN OUTPUTS: "FRAMES STEPS SAVER_CPU SWAY_CPU TERM_MS", FRAMES the rates of
# each output joined by slashes.
measure() {
  local bin=$1 outputs=$2 name="sway-$RANDOM" config pid sway_pid log cpu frames f held60 held360 term
  config="output HEADLESS-1 resolution 1920x1080@60Hz position 0,0"
  [ "$outputs" == 2 ] && config="$config
output HEADLESS-2 resolution 1920x1080@60Hz position 1920,0"
  SWAY_OUTPUTS=$outputs start_sway "$name" "$config"
  sway_pid=$(compositor_pids "$name" | head -n1)
  log="$E2E_TMP/$name.debug"
  WAYLAND_DEBUG=client "$bin/quillomarent" --wayland 2>"$log" &
  pid=$!
  wait_for lit HEADLESS-1 || { fail "the saver in $bin never drew"; exit 1; }
  sleep 1
  cpu=$(busy "$pid" "$sway_pid")
  term=$(now)
  kill -TERM "$pid"
  wait "$pid"
  term=$(awk -v a="$(now)" -v b="$term" 'BEGIN {printf "%.0f", (a - b) * 1000}')
  # The log's clock is its own (milliseconds): the window is the $seconds before its
  # last line, written as the signal came, which is where the CPU was counted.
  frames=$(awk -v s="$seconds" '
    { t[NR] = substr($1, 2) + 0; line[NR] = $0 }
    END {
      b = t[NR]; a = b - s * 1000
      for (i = 1; i <= NR; i++)
        if (t[i] >= a && line[i] ~ /wl_surface@[0-9]+\.attach/) { split(line[i], p, "wl_surface@"); n[p[2] + 0]++ }
      for (id in n) printf "%s%.1f", (k++ ? "/" : ""), n[id] / s
    }' "$log")
  for f in 60 360; do
    "$bin/quillomarent" --wayland --frames "$f" 2>>"$E2E_LOG" &
    pid=$!
    eval "held$f=$(held_after "$pid")"
    kill -TERM "$pid"
    wait "$pid"
  done
  stop_compositor "$name"
  echo "${frames:-none} $(awk -v a="$held360" -v b="$held60" 'BEGIN {printf "%.1f", 300 / (a - b)}') $cpu $term"
}
# busy PID...: the cores each process keeps busy over the next $seconds.
busy() {
  local before=() pid i=0
  for pid in "$@"; do before+=("$(ticks "$pid")"); done
  sleep "$seconds"
  for pid in "$@"; do
    awk -v a="$(ticks "$pid")" -v b="${before[$i]}" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f ", (a - b) / hz / s}'
    i=$((i + 1))
  done
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "before: $before"
echo "after:  $after"
printf '%-44s %-16s %s\n' "headless sway, 1920x1080 outputs at 60 Hz" before after
for outputs in 1 2; do
  read -r b_frames b_steps b_saver b_sway b_term <<<"$(measure "$before" "$outputs")"
  read -r a_frames a_steps a_saver a_sway a_term <<<"$(measure "$after" "$outputs")"
  printf '%-44s %-16s %s\n' \
    "$outputs output(s): frames a second, each output" "$b_frames" "$a_frames" \
    "  steps a second" "$b_steps" "$a_steps" \
    "  CPU cores, the saver" "$b_saver" "$a_saver" \
    "  CPU cores, sway" "$b_sway" "$a_sway" \
    "  SIGTERM to exit, ms" "$b_term" "$a_term"
done
