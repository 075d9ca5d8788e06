#!/usr/bin/env bash
# run_saver.sh BIN_DIR (`make run HOST=wayland`): in a Wayland session, the saver from
# BIN_DIR on every output of it (any key or pointer move ends it); without one, on a
# private headless sway with two outputs (the second at scale 2) for a few seconds,
# with a picture of both outputs saved and its path printed.
set -u
bin=$(cd "${1:-build/native/bin}" && pwd) || exit 1
saver="$bin/quillomarent"
[ -x "$saver" ] || { echo "run_saver: $saver is missing; build the native preset first" >&2; exit 1; }

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "the saver on every output of $WAYLAND_DISPLAY: any key, button or pointer move ends it"
  "$saver" --wayland
  rc=$?
  echo "exit code $rc"
  exit "$rc"
fi

export QUILLO_HACK=$saver QUILLO_POINTER=$bin/quillo-wayland-pointer QUILLO_PIXELS=$bin/quillo-pixels
. "$(dirname "$0")/lib.sh"
start_sway sway "output HEADLESS-1 resolution 1280x720 position 0,0 scale 1
output HEADLESS-2 resolution 1280x720 position 1280,0 scale 2"
picture="$bin/../run/wayland.png"
mkdir -p "$(dirname "$picture")"
saver run --fps
# A demonstration, not a test: a few seconds of it.
sleep 4
grab HEADLESS-1 "$E2E_TMP/1.png" && grab HEADLESS-2 "$E2E_TMP/2.png" &&
  convert "$E2E_TMP/1.png" "$E2E_TMP/2.png" +append "$picture"
kill -TERM "$(pid_of run)"
rc=$(wait_exit run)
echo "the saver ran for 4 s on a private headless sway (HEADLESS-1 at scale 1, HEADLESS-2 at scale 2) and ended with status $rc on SIGTERM"
# 143: it ended by the SIGTERM, as the saver does.
[ "$rc" == 143 ] || { fail "the saver's status on SIGTERM"; exit 1; }
[ -s "$picture" ] || { fail "no picture"; exit 1; }
echo "picture of both outputs side by side: $(cd "$(dirname "$picture")" && pwd)/wayland.png"
