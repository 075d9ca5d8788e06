# Shell helpers shared by the end-to-end scripts of both hosts: results, clocks,
# background programs and pixel measures. The sourcing script sets E2E_TMP (a scratch
# folder) and E2E_LOG (where background programs' stderr goes) before using them, and
# QUILLO_PIXELS (quillo-pixels, which takes the measures of PNG pictures) before a measure.

E2E_FAILURES=0
# Every wait for an event (a process's exit, a window shown, a frame drawn, a line or a
# file written) ends when the event comes; this ceiling, the same for all, only turns a
# hang into a failure. On a loaded machine events come late, not never.
E2E_WAIT=30
# A check that something does NOT happen (a program that must keep running after some
# input) first waits for proof that the input arrived, then gives the program this long
# to do the wrong thing.
E2E_SETTLE=1
E2E_NAMES=()     # the programs `start` began
E2E_CLEANUPS=()  # on_exit's commands

fail() {
  echo "FAIL: $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}
pass() { echo "ok:   $*"; }
# progress WHAT: a line before a step that waits, with the script's age, so that a run
# its test's timeout ends shows which step it was in.
progress() { echo "--    $* (${SECONDS} s in)"; }
# check DESCRIPTION COMMAND...: passes when COMMAND succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# expect_eq DESCRIPTION EXPECTED ACTUAL
expect_eq() {
  if [ "$2" == "$3" ]; then pass "$1: $3"; else fail "$1: expected '$2', got '$3'"; return 1; fi
}
on_exit() { E2E_CLEANUPS+=("$*"); }
# stop_started SIGNAL: the first step of a script's exit trap. Runs the on_exit
# cleanups, then ends with SIGNAL each program `start` began that still runs, a failure.
stop_started() {
  local name pid cleanup
  for cleanup in "${E2E_CLEANUPS[@]}"; do eval "$cleanup"; done
  for name in "${E2E_NAMES[@]}"; do
    running "$name" || continue
    pid=$(cat "$E2E_TMP/$name.pid" 2>/dev/null)
    fail "$name still running at the end; ended here"
    [ -n "$pid" ] && kill "-$1" "$pid" 2>/dev/null
  done
}
# ended_with STATUS: the first step of an exit trap that is given $?. A script that
# ended early (a syntax error, an unset variable under set -u) fails, whatever its
# checks said before it ended.
ended_with() {
  [ "$1" -eq 0 ] || fail "the script ended with status $1"
}
# end_script WHAT COMMAND...: the last step of a script's exit trap. After a failure,
# COMMAND prints WHAT (the programs' own output) below the count; then the scratch
# folder goes and the script exits 0 only when nothing failed.
end_script() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "--- $E2E_FAILURES failure(s); $1:"
    "${@:2}"
  fi
  rm -rf "$E2E_TMP"
  [ "$E2E_FAILURES" -eq 0 ] && echo "all passed"
  exit $((E2E_FAILURES == 0 ? 0 : 1))
}
# programs_finish: the exit trap of a script whose background programs are all its own
# (`start`, on_exit): any of them still running is ended, a failure, and their stderr
# shown after a failure.
programs_finish() {
  ended_with $?
  stop_started KILL
  end_script "programs' stderr" tail -n 20 "$E2E_LOG"
}

# The arguments of every private Xvfb. An X server resets when its last client leaves and
# drops a connection that arrives during the reset ("cannot open display" for a server
# that runs: measured here, 1 in 100 to 300 connections under a CPU hog, none with
# -noreset), so a private server never resets.
XVFB_ARGS=(-nolisten tcp -noreset)
# x_ready DISPLAY: the server there takes a connection. Once -displayfd has named the
# display, a script waits for this before anything connects.
x_ready() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# Milliseconds since the epoch into REPLY, without starting a process.
now_ms() {
  local t=${EPOCHREALTIME//[.,]/}
  REPLY=$((10#$t / 1000))
}
# deadline SECONDS: the time, in now_ms's terms, that many seconds from now, into REPLY.
deadline() {
  now_ms
  REPLY=$((REPLY + $1 * 1000))
}
# took START: the milliseconds since START (a now_ms value), for the record: how long an
# event took under this machine's load is shown, never judged.
took() {
  local start=$1
  now_ms
  echo $((REPLY - start))
}
# passed END: whether the time END has come.
passed() {
  local end=$1
  now_ms
  [ "$REPLY" -ge "$end" ]
}

start() {
  local name=$1
  shift
  rm -f "$E2E_TMP/$name.rc" "$E2E_TMP/$name.out"
  ( "$@" >"$E2E_TMP/$name.out" 2>>"$E2E_LOG" </dev/null &
    echo $! >"$E2E_TMP/$name.pid"
    wait $!
    # Whole or not at all: a reader that sees the file sees the code.
    echo $? >"$E2E_TMP/$name.rc.part" && mv "$E2E_TMP/$name.rc.part" "$E2E_TMP/$name.rc" ) &
  E2E_NAMES+=("$name")
}
running() { [ ! -f "$E2E_TMP/$1.rc" ]; }
# wait_for COMMAND...: runs COMMAND until it succeeds, a tenth of a second apart;
# false when E2E_WAIT seconds pass first.
wait_for() {
  local end
  # A script written for waits of their own length would wait for nothing here.
  [[ ${1:-} =~ ^[0-9.]+$ ]] && { fail "wait_for takes no seconds, only the event: wait_for $*"; return 1; }
  deadline "$E2E_WAIT"
  end=$REPLY
  until "$@"; do
    passed "$end" && return 1
    sleep 0.1
  done
}
# holds_for SECONDS CMD...: whether CMD stays true for SECONDS, tried every tenth of a
# second, false at the first try it is not: for an absence (no saver) that must last a
# time after an event, watched over the whole time rather than looked at once at its end.
holds_for() {
  local end
  deadline "$1"
  end=$REPLY
  shift
  until passed "$end"; do
    "$@" || return 1
    sleep 0.1
  done
  "$@"
}
# wait_exit NAME: prints the exit code once NAME has ended, or "running" when it had not
# within E2E_WAIT seconds.
wait_exit() {
  [ $# -eq 1 ] || { fail "wait_exit takes only a name: wait_exit $*"; echo "misused"; return; }
  wait_for ended "$1" || { echo running; return; }
  cat "$E2E_TMP/$1.rc"
}
ended() { [ -f "$E2E_TMP/$1.rc" ]; }
# wait_line NAME PATTERN: the first output line of NAME that matches, once it has; false
# when none has within E2E_WAIT seconds.
wait_line() {
  [ $# -eq 2 ] || { fail "wait_line takes a name and a pattern: wait_line $*"; return 1; }
  wait_for grep -q -- "$2" "$E2E_TMP/$1.out" 2>/dev/null || return 1
  grep -m1 -- "$2" "$E2E_TMP/$1.out"
}
# settled_exit NAME: once proof is in that what NAME must not end on has reached it,
# E2E_SETTLE seconds later: its exit code, or "running".
settled_exit() {
  sleep "$E2E_SETTLE"
  if ended "$1"; then cat "$E2E_TMP/$1.rc"; else echo running; fi
}

# descendants PID: every process below PID, children before theirs; nothing for a PID
# that is not a process's number above 1 (below 0 and 1 is every process).
descendants() {
  local child
  [[ ${1:-} =~ ^[1-9][0-9]*$ ]] && [ "$1" != 1 ] || return 0
  for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done
}
# own_processes TAG [PROGRAM]: the processes (those running PROGRAM, when given) whose
# environment holds QUILLO_E2E_TAG=TAG. A script hands its tag to what it starts (a
# daemon hands it on to every hack), so these are its own processes, never another
# run's of the same program, also once they have left their parent, and never a process
# that took the number of one that ended. processes_with ENTRY [PROGRAM]: the same for
# any environment entry NAME=VALUE, such as the DISPLAY of a private X server, for a
# daemon that hands its hacks an environment of its own making. Both read /proc
# without starting a process.
own_processes() { processes_with "QUILLO_E2E_TAG=$1" "${2:-}"; }
processes_with() {
  local dir var vars
  for dir in /proc/[0-9]*; do
    [ -z "${2:-}" ] || [ "$dir/exe" -ef "$2" ] || continue
    { mapfile -d '' vars <"$dir/environ"; } 2>/dev/null || continue
    for var in "${vars[@]}"; do
      [ "$var" == "$1" ] && { echo "${dir#/proc/}"; break; }
    done
  done
}

# Measures of PNG pictures (tests/support/pixels/pixels.h says how each is taken).
# mean_rgb IMAGE [WxH+X+Y]: the mean colour of the region as "R G B", each 0 to 255.
mean_rgb() { "$QUILLO_PIXELS" mean "$@"; }
# min_rgb IMAGE [WxH+X+Y]: the least value of each channel in the region, "R G B".
min_rgb() { "$QUILLO_PIXELS" min "$@"; }
# lit_percent IMAGE [WxH+X+Y]: the share of pixels brighter than 4 % of full scale.
lit_percent() { "$QUILLO_PIXELS" lit "$@"; }
# changed_pixels A B: the number of pixels that differ by more than 2 %.
changed_pixels() { "$QUILLO_PIXELS" changed "$1" "$2"; }
# drawn_box IMAGE: the box of what is drawn (not the top-left pixel's colour) as "W H X Y";
# false when nothing is.
drawn_box() { "$QUILLO_PIXELS" box "$1"; }
# whole_sphere IMAGE W H: the shell's silhouette is centred in a W x H picture and as
# tall as the 45-degree view makes a sphere of radius 5 seen from 15 across the
# picture's shorter side (0.853 of H, or of W in a portrait picture, where 45 degrees
# span the width).
whole_sphere() {
  local bw bh bx by short=$(( $2 < $3 ? $2 : $3 ))
  local want=$(( short * 853 / 1000 ))
  read -r bw bh bx by <<<"$(drawn_box "$1")"
  local cx=$((bx + bw / 2)) cy=$((by + bh / 2))
  if (( bh > want - want / 25 && bh < want + want / 25 && bw > want - want / 25 && bw < want + want / 25 &&
        cx > $2 / 2 - 4 && cx < $2 / 2 + 4 && cy > $3 / 2 - 4 && cy < $3 / 2 + 4 )); then
    return 0
  fi
  echo "      drawn ${bw}x${bh} centred at $cx,$cy; a whole sphere in ${2}x$3 is ${want}x$want at $(($2 / 2)),$(($3 / 2))"
  return 1
}
# timed_shot NAME: a picture taken by the sourcing script's SHOT_GRAB (FORMAT COMMAND...:
# COMMAND writes the picture, in ImageMagick's FORMAT, to standard output) into
# $E2E_TMP/NAME.png, with the middle of the time the grab took appended to
# $E2E_TMP/times as "MS FILE"; converting it comes after, out of that time.
timed_shot() {
  local before after raw="$E2E_TMP/$1.${SHOT_GRAB[0]}"
  now_ms; before=$REPLY
  "${SHOT_GRAB[@]:1}" >"$raw" 2>>"$E2E_LOG" || return 1
  now_ms; after=$REPLY
  convert "${SHOT_GRAB[0]}:$raw" "$E2E_TMP/$1.png" || return 1
  echo "$(((before + after) / 2)) $E2E_TMP/$1.png" >>"$E2E_TMP/times"
}
# sphere_shown FILE W H COMMAND...: COMMAND, a picture taken into FILE, succeeds and FILE
# shows a whole sphere for W x H (whole_sphere); why not, in $E2E_TMP/why.
# expect_sphere WHAT FILE W H COMMAND...: waits until sphere_shown holds; the result.
sphere_shown() {
  local file=$1 w=$2 h=$3
  shift 3
  echo "      no picture: $*" >"$E2E_TMP/why"
  "$@" && whole_sphere "$file" "$w" "$h" >"$E2E_TMP/why"
}
expect_sphere() {
  local what=$1
  shift
  if wait_for sphere_shown "$@"; then pass "$what: a whole sphere"
  else fail "$what: no whole sphere; $(sed 's/^ *//' "$E2E_TMP/why")"; return 1; fi
}
# sphere_in_region IMAGE W H X Y: the W x H region at X,Y of IMAGE (one monitor of a
# picture of several) shows a whole sphere for W x H; why not, added to $E2E_TMP/why.
sphere_in_region() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage "$E2E_TMP/region.png" &&
    whole_sphere "$E2E_TMP/region.png" "$2" "$3" >>"$E2E_TMP/why"
}
# steps_per_second SEED W H FRAMES TIMES: how fast a seeded run's scene stepped, from
# timed pictures of its W x H drawable at the default settings. TIMES is a file of
# "MS PICTURE.png" lines in the order taken (MS on now_ms's clock); the first and the
# last picture are matched to frames 1..FRAMES of the render tool's run of SEED by
# QUILLO_MATCH (quillo-match-frames, tests/support/match_frames.cpp). Prints "RATE FIRST
# LAST DIFFERENCE SECONDS": steps a second (frames between the two over seconds between
# them, one decimal), the two frames, the worse of their mean channel differences from
# the render's frame (above 2, the pictures are not of that run) and the seconds.
steps_per_second() {
  local seed=$1 w=$2 h=$3 frames=$4 times=$5 first_ms first last_ms last f1 d1 f2 d2
  [ -x "${QUILLO_MATCH:-}" ] || { echo "QUILLO_MATCH does not name a program" >&2; return 1; }
  read -r first_ms first <"$times"
  read -r last_ms last < <(tail -n 1 "$times")
  { read -r _ f1 d1; read -r _ f2 d2; } < <("$QUILLO_MATCH" --seed "$seed" --width "$w" --height "$h"     --frames "$frames" "$first" "$last") || return 1
  [ -n "${d2:-}" ] || return 1
  awk -v f1="$f1" -v f2="$f2" -v d1="$d1" -v d2="$d2" -v t1="$first_ms" -v t2="$last_ms" 'BEGIN {
    s = (t2 - t1) / 1000; if (s <= 0) exit 1
    printf "%.1f %d %d %.3f %.3f\n", (f2 - f1) / s, f1, f2, (d1 > d2 ? d1 : d2), s }'
}
# check_steps_per_second WHAT NAME SEED W H STARTED SPAN: pictures NAME-first and
# NAME-last, SPAN seconds apart, by the sourcing script's timed_shot, matched to frames
# of the seeded run (steps_per_second); results: that they are its frames, and that it
# stepped 57 to 63 times a second. STARTED (now_ms before the run began) bounds the
# frames it can have made. SPAN is the span a rate is measured over, not a wait.
check_steps_per_second() {
  local what=$1 name=$2 seed=$3 w=$4 h=$5 started=$6 span=$7 frames rate f1 f2 diff seconds measure
  : >"$E2E_TMP/times"
  if ! { timed_shot "$name-first" && sleep "$span" && timed_shot "$name-last"; }; then
    fail "$what: the pictures could not be taken"
    return
  fi
  now_ms
  # Every step the run can have made by the last picture, and a margin.
  frames=$(((REPLY - started) * 66 / 1000 + 60))
  if read -r rate f1 f2 diff seconds < <(steps_per_second "$seed" "$w" "$h" "$frames" "$E2E_TMP/times"); then
    measure="$rate steps a second (frames $f1 to $f2 in $seconds s, pictures within $diff of the render's frames)"
    check "$what: the pictures are frames of the seeded run ($measure)" awk -v d="$diff" 'BEGIN {exit !(d < 2)}'
    check "$what: $rate steps a second, within 57 to 63" awk -v r="$rate" 'BEGIN {exit !(r >= 57 && r <= 63)}'
  else
    fail "$what: the pictures could not be matched to frames"
  fi
}
# picture_numbers A B: "MEAN OFF TOTAL" for two pictures of one size without alpha: the
# mean channel difference in 255ths, the pixels off by more than 10 %, all pixels.
picture_numbers() {
  local mean off
  read -r mean off <<<"$("$QUILLO_PIXELS" compare "$1" "$2")"
  [ -n "${off:-}" ] || return 1
  echo "$mean $off $(identify -format '%[fx:w*h]' "$1")"
}
# same_frame A B: A and B are the same frame drawn by two GL implementations: mean
# channel difference below 2 of 255, fewer than 0.5 % of pixels off by more than 10 %.
same_frame() {
  local mean off total
  read -r mean off total <<<"$(picture_numbers "$1" "$2")" || return 1
  awk -v m="$mean" -v o="$off" -v t="$total" 'BEGIN {exit !(m < 2 && o < 0.005 * t)}'
}
# same_picture WHAT A B: same_frame's two measures as results.
same_picture() {
  local what=$1 mean off total
  read -r mean off total <<<"$(picture_numbers "$2" "$3")"
  [ -n "$total" ] || { fail "$what: compare measured nothing"; return; }
  check "$what: mean channel difference $mean below 2" awk -v m="$mean" 'BEGIN {exit !(m < 2)}'
  check "$what: $off of $total pixels off by more than 10 %, below 0.5 %" \
    awk -v o="$off" -v t="$total" 'BEGIN {exit !(o < 0.005 * t)}'
}
# refused DESCRIPTION PATTERN COMMAND...: exit code 1 and one stderr line matching PATTERN.
refused() {
  local what=$1 pattern=$2 rc lines
  shift 2
  timeout "$E2E_WAIT" "$@" >/dev/null 2>"$E2E_TMP/err"
  rc=$?
  lines=$(wc -l <"$E2E_TMP/err")
  expect_eq "$what: exit code" 1 "$rc"
  if [ "$lines" -eq 1 ] && grep -q -- "$pattern" "$E2E_TMP/err"; then
    pass "$what: $(cat "$E2E_TMP/err" | cut -c1-110)"
  else
    fail "$what: expected one line matching '$pattern', got $lines: $(head -c 400 "$E2E_TMP/err")"
  fi
}
# new_frames_in MS NAME: pictures taken one after another for MS milliseconds with the
# sourcing script's timed_shot (NAME0, NAME1, ...), then "CHANGES PICTURES" printed: how
# many of them differ from the one before, and how many were taken.
new_frames_in() {
  local end i=0 changes=0
  now_ms; end=$((REPLY + $1))
  timed_shot "$2$i" || return 1
  while ! passed "$end"; do
    i=$((i + 1))
    timed_shot "$2$i" || return 1
    [ "$(changed_pixels "$E2E_TMP/$2$((i - 1)).png" "$E2E_TMP/$2$i.png")" -gt 0 ] && changes=$((changes + 1))
  done
  echo "$changes $((i + 1))"
}
