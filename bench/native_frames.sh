#!/usr/bin/env bash
# The native frame at 1920 x 1080 beside the clear-only floor, beside a run with glibc's
# trim threshold raised in the environment and beside a run without the start-up heap
# tuning; then quillomarent-render with and without that environment; then the render
# tool's peak resident memory after N and 4N frames, which must not grow. The runs
# alternate round by round, so load on the machine falls on all of them alike.
# usage: [ROUNDS=3] bench/native_frames.sh BIN_DIR    (exits 1 when the memory grows)
set -eu
bin=$1
rounds=${ROUNDS:-3}
override=MALLOC_TRIM_THRESHOLD_=67108864
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One renderer_bench run as "name real_ms faults" lines.
frames() {
  "$@" --benchmark_filter='DrawFrame|ClearOnly' --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { gsub(/"|\/real_time|BM_|1920x1080/, "", $1); print $1, $3, ($11 == "" ? "-" : $11) }'
}
# Milliseconds a frame of a 300-frame quillomarent-render run at 1920 x 1080, start-up
# included.
render_ms() {
  local start end
  start=$(date +%s%N)
  "$@" "$bin/quillomarent-render" --width 1920 --height 1080 --spawn-points 33 --frames 300 \
    --out "$out/render.png" 2>/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 300 / 1e6 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for round in $(seq $rounds); do
  frames "$bin/renderer_bench" >>"$out/tuned"
  frames env "$override" "$bin/renderer_bench" >>"$out/override"
  frames "$bin/renderer_bench" --system-heap >>"$out/system"
  render_ms >>"$out/render"
  render_ms env "$override" >>"$out/render-override"
done

# "ms (faults)" of one benchmark in one set of runs: field 2 is milliseconds, 3 faults.
pick() { awk -v n="$2" -v f="$3" '$1 == n { print $f }' "$out/$1" | median; }
cell() { printf '%.1f (%.0f)' "$(pick "$1" "$2" 2)" "$(pick "$1" "$2" 3)"; }
row='  %-16s %-12s %-37s %-18s %s\n'
echo "native frame at 1920 x 1080, median of $rounds interleaved rounds: ms a frame (page faults a frame)"
printf "$row" "" "frame" "with $override" "no heap tuning" "clear-only floor"
for n in 15 33; do
  b="DrawFrame/SpawnPoints:$n"
  printf "$row" "SpawnPoints $n" "$(cell tuned "$b")" "$(cell override "$b")" "$(cell system "$b")" \
    "$(printf '%.1f' "$(pick tuned ClearOnly 2)")"
done
echo "quillomarent-render at 1920 x 1080, SpawnPoints 33: $(median <"$out/render") ms a frame," \
  "with $override $(median <"$out/render-override") ms"

# Peak resident memory of long runs: a frame queue or heap that grows shows as 4N well
# above N. 320 x 240 keeps the runs short; the queue grows per frame, not per pixel.
peak_kb() {
  /usr/bin/time -f %M "$bin/quillomarent-render" --width 320 --height 240 --spawn-points 33 \
    --frames "$1" --out "$out/long.png" 2>&1 >/dev/null | tail -n 1
}
n=1000
small=$(peak_kb $n)
large=$(peak_kb $((4 * n)))
verdict=flat
[ "$large" -le $((small * 5 / 4)) ] || verdict="GROWS"
echo "quillomarent-render peak resident memory at 320 x 240: $((small / 1024)) MB after $n frames," \
  "$((large / 1024)) MB after $((4 * n)): $verdict"

# Before the one frame loop (bench/baseline.sh) and now: the render tool unpaced at
# 1920 x 1080, where each frame is one step, alone and two at once (two outputs drawn
# by two processes): frames a second per output, steps a second, CPU cores in all.
# rates BIN COUNT: "FRAMES_PER_OUTPUT STEPS CORES" of COUNT runs of 240 frames at once.
rates() {
  local i start end pids=()
  start=$(date +%s%N)
  for i in $(seq "$2"); do
    /usr/bin/time -f '%U %S' -o "$out/cpu$i" "$1/quillomarent-render" --width 1920 --height 1080 \
      --frames 240 --seed 3 --out "$out/rate$i.png" 2>/dev/null &
    pids+=($!)
  done
  wait "${pids[@]}"
  end=$(date +%s%N)
  cat "$out"/cpu* | awk -v ns=$((end - start)) -v n="$2" '{ cpu += $1 + $2 } END {
    s = ns / 1e9; printf "%.1f %.1f %.2f\n", 240 / s, 240 / s, cpu / s }'
  rm -f "$out"/cpu*
}
if before=$("$(dirname "$0")/baseline.sh" native 2>/dev/null); then
  row='  %-7s %-8s %-20s %-18s %s\n'
  echo "quillomarent-render before the one frame loop and now, 1920 x 1080, unpaced (a frame is a step):"
  printf "$row" "" "outputs" "frames a second each" "steps a second" "CPU cores"
  for n in 1 2; do
    for which in before now; do
      dir=$bin
      [ "$which" = before ] && dir=$before
      read -r f s c <<<"$(rates "$dir" "$n")"
      printf "$row" "$which" "$n" "$f" "$s" "$c"
    done
  done
else
  echo "no baseline build for the before column (bench/baseline.sh native failed; see build/baseline/native.log)"
fi
[ "$verdict" = flat ]
