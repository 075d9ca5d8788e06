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
# Then the idle watcher (--idle) of the newer build alone, on two 1920 x 1080 outputs:
# - over 60 s of waiting, serving org.freedesktop.ScreenSaver on a session bus of its
#   own: its CPU time, its voluntary context switches (wake-ups) and its resident
#   memory; the goal is no wake-up and under 0.1 % of one core;
# - milliseconds from the compositor's idle event to the saver's first buffer on each
#   output, from the clients' protocol logs (one clock for both processes), three times.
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
. "$here/../../tests/wayland/bus_peers.sh"

# measure BIN OUTPUTS [SCALE]: "FRAMES STEPS SAVER_CPU SWAY_CPU TERM_MS", FRAMES the rates
# of each output joined by slashes; the first output at SCALE (default 1).
measure() {
  local bin=$1 outputs=$2 name="sway-$RANDOM" config pid sway_pid log cpu frames f held60 held360 term
  config="output HEADLESS-1 resolution 1920x1080@60Hz position 0,0 scale ${3:-1}"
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
  [ "$outputs" == 1 ] && { b1_saver=$b_saver b1_frames=$b_frames a1_saver=$a_saver a1_frames=$a_frames; }
done
# ms_per_frame CORES FRAMES_A_SECOND: the saver's CPU time for each frame it showed.
ms_per_frame() { awk -v c="$1" -v f="$2" 'BEGIN {if (f > 0) printf "%.1f", c * 1000 / f; else print "?"}'; }
# At 150 % (scale 1.5) on the same 1920 x 1080 output: the older build draws the next
# whole scale's pixels (2560 x 1440), the newer one the output's own.
read -r b_frames b_steps b_saver b_sway b_term <<<"$(measure "$before" 1 1.5)"
read -r a_frames a_steps a_saver a_sway a_term <<<"$(measure "$after" 1 1.5)"
printf '%-44s %-16s %s\n' \
  "1 output at scale 1.5: frames a second" "$b_frames" "$a_frames" \
  "  CPU cores, the saver" "$b_saver" "$a_saver" \
  "  saver CPU per frame, ms, at scale 1" "$(ms_per_frame "$b1_saver" "$b1_frames")" "$(ms_per_frame "$a1_saver" "$a1_frames")" \
  "  saver CPU per frame, ms, at scale 1.5" "$(ms_per_frame "$b_saver" "$b_frames")" "$(ms_per_frame "$a_saver" "$a_frames")"

# watcher_figures BIN: "CPU_PERCENT WAKEUPS RSS_KB", then one line per idle round:
# "IDLE_TO_FIRST_BUFFER_MS..." for each output.
watcher_figures() {
  local bin=$1 name="sway-$RANDOM" pid v0 v1 t0 t1 log round
  SWAY_OUTPUTS=2 start_sway "$name" "output HEADLESS-1 resolution 1920x1080@60Hz position 0,0
output HEADLESS-2 resolution 1920x1080@60Hz position 1920,0"
  # With a session bus of its own, as on a wlroots desktop: the watcher serves
  # org.freedesktop.ScreenSaver there while it waits.
  private_bus watcher
  DBUS_SESSION_BUS_ADDRESS=$BUS "$bin/quillomarent" --idle 86400 --verbose 2>"$E2E_TMP/waiting.err" &
  pid=$!
  wait_for grep -q 'idle source' "$E2E_TMP/waiting.err" || { fail "the watcher never started"; exit 1; }
  v0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  t0=$(ticks "$pid")
  sleep 60
  v1=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  t1=$(ticks "$pid")
  awk -v t=$((t1 - t0)) -v hz="$hz" -v v=$((v1 - v0)) -v rss="$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")" \
    'BEGIN {printf "%.3f %d %d\n", t / hz / 60 * 100, v, rss}'
  kill -TERM "$pid"
  wait "$pid"
  # Here, not at the script's exit: this runs in a subshell whose output is read to its
  # end, and the bus holds that output open.
  kill "$BUS_PID"
  wait "$BUS_PID"
  log="$E2E_TMP/watcher.debug"
  WAYLAND_DEBUG=client env -u DBUS_SESSION_BUS_ADDRESS "$bin/quillomarent" --idle 1 2>"$log" &
  pid=$!
  for round in 1 2 3; do
    # sway's background is lit too: a saver, then frames that change, on both outputs.
    wait_for pgrep -P "$pid" >/dev/null && wait_for animating HEADLESS-1 && wait_for animating HEADLESS-2 ||
      { fail "round $round: the saver never drew"; break; }
    # A key until the saver is gone (a new virtual keyboard may lose its first key).
    until [ -z "$(pgrep -P "$pid")" ]; do wtype -s 100 x 2>>"$E2E_LOG"; done
  done
  kill -TERM "$pid"
  wait "$pid"
  stop_compositor "$name"
  # From each idle event, the first buffer of each surface after it.
  awk 'match($0, /^\[ *[0-9]+\.[0-9]+\]/) { t = substr($0, 2, RLENGTH - 2) + 0 }
       /org_kde_kwin_idle_timeout@[0-9]+\.idle\(\)/ { if (n) print line; idle = t; n = 0; line = ""; delete seen; next }
       idle && /-> wl_surface@[0-9]+\.attach/ {
         split($0, p, "wl_surface@"); id = p[2] + 0
         if (!(id in seen) && n < 2) { seen[id] = 1; n++; line = line sprintf("%.0f ", t - idle) } }
       END { if (n) print line }' "$log"
}
echo "the idle watcher of the newer build, headless sway, two 1920x1080 outputs"
{
  read -r cpu wakeups rss
  printf '%-44s %s\n' "  60 s waiting: CPU, % of one core" "$cpu" "  60 s waiting: voluntary context switches" "$wakeups" \
    "  resident memory, KiB" "$rss"
  while read -r first second; do
    printf '%-44s %s\n' "  idle event to first buffer, ms (each output)" "${first:-?} / ${second:-?}"
  done
} < <(watcher_figures "$after")
