# Sourced by hack_bench.sh: the hack before the one frame loop (bench/baseline.sh) and
# now, side by side, on one 1920 x 1080 screen and on two (one hack on the root window
# of each screen of one Xvfb, as XScreenSaver runs one per screen), at the default
# --delay and at --delay 0. Per output: frames a second (buffer swaps, counted by
# swap_counter.so), steps a second (two timed screenshots of a seeded run 4 s apart,
# matched to the render tool's frames at the screen's size by quillo-match-frames) and
# CPU cores (all threads, user and system, of every hack). Needs $bin, $here, $hz and
# ticks from hack_bench.sh, now_ms and steps_per_second from tests/support/e2e_common.sh.
loop_table() {
  local before_bin work xvfb_pid display row
  before_bin=$("$here/../baseline.sh" native) || { echo "no baseline build; see build/baseline/native.log"; return 1; }
  work=$(mktemp -d "${TMPDIR:-/tmp}/quillo-loop-bench.XXXXXX")
  g++ -shared -fPIC -O2 -o "$work/swap_counter.so" "$here/swap_counter.cpp" -ldl || return 1
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -screen 1 1920x1080x24 -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  until [ -s "$work/display" ]; do sleep 0.05; done
  display=":$(head -n1 "$work/display")"
  row='  %-7s %-8s %-13s %-24s %-24s %s\n'
  echo "the hack before the one frame loop and now, 1920 x 1080 screens at 60 Hz (Xvfb, software GL):"
  printf "$row" "" "screens" "--delay" "frames a second per screen" "steps a second per screen" "CPU cores (all hacks)"
  for screens in 1 2; do
    for delay in 16000 0; do
      for which in before now; do
        local hack_bin=$bin
        [ "$which" = before ] && hack_bin=$before_bin
        read -r frames steps cores <<<"$(loop_run "$hack_bin" "$display" "$screens" "$delay" "$work")"
        printf "$row" "$which" "$screens" "$delay" "$frames" "$steps" "$cores"
      done
    done
  done
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

# loop_run BIN DISPLAY SCREENS DELAY WORK: "FRAMES STEPS CORES", the first two a
# slash-separated value per screen.
loop_run() {
  local bin_dir=$1 display=$2 screens=$3 delay=$4 work=$5 pids=() s start t1 t2 c1 c2 frames="" steps=""
  local seed=5 span=4
  now_ms; start=$REPLY
  for s in $(seq 0 $((screens - 1))); do
    rm -f "$work/swaps$s"
    QUILLO_SWAP_COUNT="$work/swaps$s" LD_PRELOAD="$work/swap_counter.so" DISPLAY="$display.$s" \
      "$bin_dir/quillomarent" --root --seed "$seed" --delay "$delay" 2>/dev/null &
    pids+=($!)
  done
  sleep 1  # the start-up, left out of the measure
  for s in $(seq 0 $((screens - 1))); do
    loop_shot "$display.$s" "$work/a$s"
    swaps_a[$s]=$(od -An -t u8 "$work/swaps$s" | tr -d ' ')
  done
  c1=0; for p in "${pids[@]}"; do c1=$((c1 + $(ticks "$p"))); done
  now_ms; t1=$REPLY
  sleep "$span"
  now_ms; t2=$REPLY
  c2=0; for p in "${pids[@]}"; do c2=$((c2 + $(ticks "$p"))); done
  for s in $(seq 0 $((screens - 1))); do
    swaps_b[$s]=$(od -An -t u8 "$work/swaps$s" | tr -d ' ')
    loop_shot "$display.$s" "$work/b$s"
  done
  now_ms
  local last=$(( (REPLY - start) * 66 / 1000 + 60 ))
  kill -TERM "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null
  for s in $(seq 0 $((screens - 1))); do
    frames+="${frames:+/}$(awk -v a="${swaps_a[$s]}" -v b="${swaps_b[$s]}" -v t=$((t2 - t1)) 'BEGIN {printf "%.1f", (b - a) * 1000 / t}')"
    printf '%s %s\n%s %s\n' "$(cat "$work/a$s.ms")" "$work/a$s.png" "$(cat "$work/b$s.ms")" "$work/b$s.png" >"$work/times$s"
    local rate
    read -r rate _ <<<"$(steps_per_second "$seed" 1920 1080 "$last" "$work/times$s")"
    steps+="${steps:+/}${rate:-?}"
  done
  echo "$frames $steps $(awk -v a="$c2" -v b="$c1" -v hz="$hz" -v t=$((t2 - t1)) 'BEGIN {printf "%.2f", (a - b) / hz / (t / 1000)}')"
}

# loop_shot DISPLAY.SCREEN BASE: the screen's root into BASE.png, the middle of the time
# the server took to read it in BASE.ms.
loop_shot() {
  local before after
  now_ms; before=$REPLY
  xwd -root -silent -display "$1" >"$2.xwd"
  now_ms; after=$REPLY
  echo $(((before + after) / 2)) >"$2.ms"
  convert "xwd:$2.xwd" "$2.png"
}
