#!/usr/bin/env bash
# The idle watcher's lock under headless sway with two outputs:
# - `--idle 1 --lock-after 1 --lock-command 'swaylock -f'`: the saver shows, the lock
#   comes to cover both outputs and the saver is gone, and in pictures of both outputs
#   from four grim loops at once no desktop shows between the two; in the clients'
#   protocol logs the lock drew on both outputs before the saver's last message (as the
#   lock-recipe test checks the README's swayidle lines). The lock command waits for this
#   script's word before it runs swaylock: under load the saver's first frame can come
#   after its second of lock-after, and the pictures must begin while the saver shows.
#   The lock command starts a second or more after the saver's first buffers on both
#   outputs: lock-after counts from the saver's first frame on every output, not from
#   its start;
# - lock commands that do not lock (one that fails, one that is not there, and the
#   default `loginctl lock-session`, with no logind on these machines): one line each,
#   and the saver keeps running; SIGTERM, and SIGINT, end the watcher and its saver.
. "$(dirname "$0")/lib.sh"
command -v swaylock >/dev/null || { echo "swaylock is not installed (tools/install-deps installs it)"; exit 1; }
unset DBUS_SESSION_BUS_ADDRESS
w=160 h=120
start_sway sway "output HEADLESS-1 resolution ${w}x$h position 0,0
output HEADLESS-2 resolution ${w}x$h position $w,0
output * bg #20a040 solid_color"
mkdir -p "$E2E_TMP/home"

# watcher NAME ARGS...: quillomarent --idle ARGS, its stderr (its savers' and lock
# commands' too) in NAME.err.
watcher() {
  local name=$1
  shift
  start "$name" env HOME="$E2E_TMP/home" bash -c 'exec "$0" "$@" 2>"'"$E2E_TMP/$name.err"'"' "$QUILLO_HACK" "$@"
}
saver_of() {
  local pid
  for pid in $(pgrep -P "$(pid_of "$1")"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" == quillomarent ] && echo "$pid"
  done
}
has_saver() { [ -n "$(saver_of "$1")" ]; }
no_saver() { [ -z "$(saver_of "$1")" ]; }
# Our own swaylock: -f leaves the watcher's shell for pid 1, and other scripts run lockers
# of their own, so it is known by this script's runtime folder in its environment.
lockers() {
  local pid
  for pid in $(pgrep -x swaylock); do
    # One that ended since pgrep has no file: the redirection's error, too, goes to /dev/null.
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
  done
}
has_lock() { [ -n "$(lockers)" ] && [ -s "$E2E_TMP/lock.log" ]; }
no_lock() { [ -z "$(lockers)" ]; }

# Every client logs its protocol messages: the watcher and its saver into lock-after.err,
# the locker into lock.log (its own command line says so).

# The word: "go" on a named pipe that only this script holds open (opened after the
# watcher started, so no child of it holds it too); at its end the pipe closes, the read
# fails and no swaylock starts.
mkfifo "$E2E_TMP/go"
WAYLAND_DEBUG=client watcher lock-after --idle 1 --lock-after 1 --main-colour 40 \
  --lock-command "date +%s%6N >'$E2E_TMP/lock.start'; read -r word <'$E2E_TMP/go' && [ \"\$word\" = go ] &&
    WAYLAND_DEBUG=client swaylock -f -c ffffff 2>'$E2E_TMP/lock.log'"
exec {GO}<>"$E2E_TMP/go"
if wait_for has_saver lock-after && wait_for saver_shows; then
  pass "after a second of idle the saver shows on both outputs"
  start_shooters
  # The word once a picture is whole, so that the pictures begin with the saver.
  wait_for compgen -G "$E2E_TMP/shot-*" >/dev/null || fail "grim took no picture"
  echo go >&"$GO"
  wait_for has_lock || fail "the watcher never started the locker"
  if wait_for lock_shows; then
    stop_shooters
    judge_pictures
    check "the saver is gone once the lock shows" wait_for no_saver lock-after
    check "the watcher goes on under the lock" running lock-after
    # The order from the protocol logs (lib.sh says how the stamps read). The watcher's
    # own messages are its idle timer's.
    lock_drawn=$(both_drawn "$E2E_TMP/lock.log")
    saver_drawn=$(both_drawn "$E2E_TMP/lock-after.err")
    # The lock command's start on the logs' clock: the real time's microseconds in 32
    # bits, in milliseconds.
    lock_started=$(awk '{ printf "%.3f", ($1 % 4294967296) / 1000 }' "$E2E_TMP/lock.start")
    echo "the saver's buffers on both outputs at ${saver_drawn:-never}, the lock command's start at ${lock_started:-never} (ms)"
    check "the lock command started a second or more after the saver drew on both outputs" \
      stamps_apart "${saver_drawn:-}" "${lock_started:-}" 'x >= 1000' show
    lock_before_saver_end "${lock_drawn:-}" \
      "$(grep "^\[" "$E2E_TMP/lock-after.err" | grep -v 'org_kde_kwin_idle' | last_stamp)"
  else
    stop_shooters
    fail "the lock never covered both outputs: they show $(kind "$E2E_TMP/now.png")"
  fi
else
  fail "the watcher's saver never showed on both outputs"
fi
kill -TERM "$(pid_of lock-after)"
expect_eq "SIGTERM ends the watcher" 143 "$(wait_exit lock-after)"
for pid in $(lockers); do kill -TERM "$pid"; done
wait_for no_lock || fail "swaylock did not end"

# command | its line
failing=(
  "exit 3|quillomarent: the lock command 'exit 3' failed with exit code 3; the saver stays"
  "no-such-locker -f|quillomarent: the lock command 'no-such-locker -f' cannot start (exit code 127); the saver stays"
  "|quillomarent: the lock command 'loginctl lock-session' failed with exit code 1; the saver stays"
)
n=0
for row in "${failing[@]}"; do
  IFS='|' read -r command line <<<"$row"
  n=$((n + 1))
  what=${command:-the default, loginctl lock-session}
  if [ -n "$command" ]; then watcher "fails$n" --idle 1 --lock-after 0 --lock-command "$command"
  else watcher "fails$n" --idle 1 --lock-after 0
  fi
  # Its file comes once the watcher's shell has started.
  if wait_for grep -qxF "$line" "$E2E_TMP/fails$n.err" 2>/dev/null; then
    pass "$what: its line"
    expect_eq "$what: the saver keeps running" running "$(has_saver "fails$n" && settled_exit "fails$n")"
    check "$what: still there" has_saver "fails$n"
  else
    fail "$what: no line '$line' in: $(cat "$E2E_TMP/fails$n.err")"
  fi
  # The default's line before it: no logind to follow the lock with.
  [ -n "$command" ] || expect_eq "$what: the line at start" \
    "quillomarent: no session bus; after 'loginctl lock-session' the saver stays until input" \
    "$(grep -v 'lock command' "$E2E_TMP/fails$n.err" | grep '^quillomarent' | head -n1)"
  # SIGINT for the last, as a terminal's Ctrl-C: the watcher and its saver end by it.
  saver=$(saver_of "fails$n")
  if [ "$n" -lt ${#failing[@]} ]; then signal=TERM code=143; else signal=INT code=130; fi
  kill "-$signal" "$(pid_of "fails$n")"
  expect_eq "$what: SIG$signal ends the watcher by it" "$code" "$(wait_exit "fails$n")"
  check "$what: and its saver" test ! -e "/proc/${saver:-0}"
done
