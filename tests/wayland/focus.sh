#!/usr/bin/env bash
# In the fallback (a fullscreen xdg_toplevel, weston here), a window that opens while
# the saver runs comes over it and takes the keyboard, so keys would no longer reach
# the saver: losing the focus or the activation ends it with exit code 0. Alone it
# stays up. Weston's headless back end has no seat and activates nothing, so weston
# runs on its X11 back end in a private Xvfb, which gives it a keyboard.
. "$(dirname "$0")/lib.sh"
for tool in weston weston-simple-shm Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
# Any local client may connect (-ac): weston runs as the compositor's user.
start xvfb Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 800x600x24 3>"$E2E_TMP/xvfb.display"
wait_for test -s "$E2E_TMP/xvfb.display" || { fail "Xvfb did not start"; exit 1; }
runtime_dir weston
run=$REPLY
start weston "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP" XDG_RUNTIME_DIR="$run" \
  DISPLAY=":$(head -n1 "$E2E_TMP/xvfb.display")" \
  weston --backend=x11-backend.so --use-pixman --width=640 --height=360 --socket=wayland-1 --idle-time=0
E2E_COMPOSITORS+=(weston)
wait_for has_socket "$run" || { fail "weston did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1

# The saver's protocol log tells when it has drawn and has the keyboard.
start run bash -c 'WAYLAND_DEBUG=1 exec "$0" --wayland --seed 4 2>"$1"' "$QUILLO_HACK" "$E2E_TMP/debug.log"
drawn() { grep -q 'wl_callback@[0-9]*\.done' "$E2E_TMP/debug.log" && grep -q 'wl_keyboard@[0-9]*\.enter' "$E2E_TMP/debug.log"; }
check "the saver draws, has a frame shown and the keyboard" wait_for drawn
expect_eq "alone, it stays up" running "$(settled_exit run)"

start other weston-simple-shm
read -r rc ms <<<"$(exit_ms run "$E2E_WAIT")"
expect_eq "another window opened over it: exit code" 0 "$rc"
echo "time: the other window ended it in ${ms:-?} ms"
kill -TERM "$(pid_of other)" 2>/dev/null
wait_exit other >/dev/null
stop_compositor weston
kill -TERM "$(pid_of xvfb)"
wait_exit xvfb >/dev/null
