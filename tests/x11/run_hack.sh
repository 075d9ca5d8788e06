#!/usr/bin/env bash
# run_hack.sh BIN_DIR (`make run HOST=x11`): the hack from BIN_DIR in a window of its own
# on this DISPLAY (Escape or q ends it); without a usable display, on the root window of
# a private Xvfb for a few seconds, with a picture saved and its path printed.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
hack="$bin/quillomarent"
[ -x "$hack" ] || { echo "run_hack: $hack is missing; build the native preset first" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "the hack in its own window on $DISPLAY: Escape or q ends it"
  "$hack" --window
  echo "exit code $?"
  exit 0
fi

out_dir=$(cd "$bin/.." && pwd)/run
mkdir -p "$out_dir"
picture="$out_dir/hack.png"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillo-run.XXXXXX")
xvfb_pid="" hack_pid=""
teardown() {
  [ -n "$hack_pid" ] && kill "$hack_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap teardown EXIT
trap 'exit 130' INT TERM
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "run_hack: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
"$hack" --root --fps &
hack_pid=$!
sleep 4
xwd -root -silent | convert xwd:- "$picture"
kill -TERM "$hack_pid"
wait "$hack_pid"
status=$?
hack_pid=""
echo "the hack ran for 4 s on the root window of a private Xvfb and ended with exit code $status on SIGTERM"
[ -s "$picture" ] || { echo "run_hack: no picture" >&2; exit 1; }
echo "picture: $picture"
