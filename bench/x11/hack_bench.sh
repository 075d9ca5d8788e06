#!/usr/bin/env bash
# hack_bench.sh BIN_DIR (`make bench-x11`): the hack on the root window of a private
# 1920 x 1080 Xvfb (tools/xvfb-session). Prints its frame cost with --delay 0 beside
# renderer_bench's offscreen DrawFrame at the same size, its frame rate with the default
# --delay, its CPU use (cores busy) with the default --delay and with --delay 0, its
# resident memory early and late in a run, and how soon SIGTERM ends it 20 ms after its
# start (during its set-up) and in the middle of a run.
# A benchmark, not a test: the figures depend on the machine and its load.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
hack="$bin/quillomarent"
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${QUILLO_BENCH_INSIDE:-}" ] || QUILLO_BENCH_INSIDE=1 exec "$here/../../tools/xvfb-session" 1920x1080x24 "$0" "$@"
hack_pid=""
trap '[ -n "$hack_pid" ] && kill "$hack_pid" 2>/dev/null' EXIT
hz=$(getconf CLK_TCK)

# CPU time of a process in clock ticks (user + system, all threads).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
now() { date +%s.%N; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# Seconds from start until a --frames N run goes idle (holding its last frame): the
# last moment its CPU time grew. A second argument is the --delay (default 0).
time_to_hold() {
  local start last_growth t before after
  start=$(now)
  "$hack" --root --delay "${2:-0}" --seed 1 --frames "$1" &
  hack_pid=$!
  before=$(ticks "$hack_pid")
  last_growth=$start
  while :; do
    sleep 0.02
    after=$(ticks "$hack_pid")
    t=$(now)
    if [ "$after" != "$before" ]; then last_growth=$t; before=$after
    elif awk -v t="$t" -v l="$last_growth" 'BEGIN {exit !(t - l > 0.5)}'; then break; fi
  done
  kill -TERM "$hack_pid"; wait "$hack_pid" 2>/dev/null; hack_pid=""
  awk -v l="$last_growth" -v s="$start" 'BEGIN {print l - s}'
}

# cores DELAY SECONDS: the mean number of cores busy over a run, after a second's warm-up,
# then the resident memory in KiB at its start and at its end.
cores() {
  local before after rss_early rss_late
  "$hack" --root --delay "$1" &
  hack_pid=$!
  sleep 1
  before=$(ticks "$hack_pid")
  rss_early=$(rss_kib "$hack_pid")
  sleep "$2"
  after=$(ticks "$hack_pid")
  rss_late=$(rss_kib "$hack_pid")
  kill -TERM "$hack_pid"; wait "$hack_pid" 2>/dev/null; hack_pid=""
  awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$2" 'BEGIN {printf "%.2f", (a - b) / hz / s}'
  echo " $rss_early $rss_late"
}

# stop_ms WAIT: milliseconds from SIGTERM to the end of a run started WAIT seconds before.
stop_ms() {
  local sent
  "$hack" --root &
  hack_pid=$!
  sleep "$1"
  sent=$(now)
  kill -TERM "$hack_pid"; wait "$hack_pid" 2>/dev/null; hack_pid=""
  awk -v e="$(now)" -v s="$sent" 'BEGIN {printf "%.1f", (e - s) * 1000}'
}

frames=300
short=$(time_to_hold 1)
long=$(time_to_hold $((frames + 1)))
paced=$(time_to_hold $((frames + 1)) 16000)
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v a="$long" -v b="$short" -v n="$frames" 'BEGIN {
  printf "hack --delay 0 at 1920x1080 (frame, swap, X upload): %.2f ms a frame (%.1f fps)\n", (a - b) * 1000 / n, n / (a - b) }'
"$bin/renderer_bench" --benchmark_filter='BM_DrawFrame1920x1080/SpawnPoints:15' --benchmark_min_time=2 2>/dev/null |
  awk '/BM_DrawFrame/ {printf "renderer_bench offscreen DrawFrame at 1920x1080: %s %s a frame\n", $2, $3}'
awk -v a="$paced" -v b="$short" -v n="$frames" 'BEGIN {
  printf "hack with the default --delay 16000 at 1920x1080: %.1f frames a second\n", n / (a - b) }'
for wait in 0.02 2; do
  runs=""
  for _ in 1 2 3 4 5; do runs+="$(stop_ms "$wait") "; done
  echo "SIGTERM ${wait} s after the start: ended after $runs ms"
done
for delay in 16000 0; do
  read -r busy early late <<<"$(cores "$delay" 10)"
  echo "CPU with --delay $delay: $busy cores busy; resident memory $early KiB after 1 s, $late KiB after 11 s"
done

# Before and after the one frame loop, one and two screens.
QUILLO_MATCH=$bin/quillo-match-frames
. "$here/../../tests/support/e2e_common.sh"
. "$here/loop_table.sh"
loop_table
