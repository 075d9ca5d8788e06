#!/usr/bin/env bash
# run_hack.sh BIN_DIR (`make run HOST=x11`): the hack from BIN_DIR in a window of its own
# on this DISPLAY (Escape or q ends it); without a usable display, on the root window of
# a private Xvfb (tools/xvfb-session) for a few seconds, with a picture saved and its
# path printed.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
hack="$bin/quillomarent"
[ -x "$hack" ] || { echo "run_hack: $hack is missing; build the native preset first" >&2; exit 1; }

if [ "${QUILLO_RUN_INSIDE:-}" != 1 ]; then
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "the hack in its own window on $DISPLAY: Escape or q ends it"
    "$hack" --window
    rc=$?
    echo "exit code $rc"
    exit "$rc"
  fi
  QUILLO_RUN_INSIDE=1 exec "$here/../../tools/xvfb-session" 1280x720x24 "$0" "$@"
fi

picture="$bin/../run/hack.png"
mkdir -p "$(dirname "$picture")"
"$hack" --root --fps &
pid=$!
sleep 4  # shown for a while, as a user would see it
xwd -root -silent | convert xwd:- "$picture"
kill -TERM "$pid"
wait "$pid"
rc=$?
# 143: it ended by the SIGTERM, as a hack should.
echo "the hack ran for 4 s on the root window of a private Xvfb and ended with status $rc on SIGTERM"
# A hack that failed to start leaves a black root window, no picture of it.
[ "$rc" -eq 143 ] || exit 1
[ -s "$picture" ] || { echo "run_hack: no picture" >&2; exit 1; }
echo "picture: $(cd "$(dirname "$picture")" && pwd)/hack.png"
