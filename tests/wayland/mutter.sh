#!/usr/bin/env bash
# Under GNOME's compositor (mutter 43), which has no layer shell: the saver's fullscreen
# fallback. Nested on an Xvfb with two dummy monitors side by side, --seed S --frames N
# brings each monitor the frame quillomarent-render draws offscreen for the same seed
# and count at that monitor's size (same_picture's tolerance). Headless with two
# virtual monitors, where no picture can be read back (lib.sh says why), a key through
# mutter's remote-desktop API ends it with exit code 0 and nothing printed, and mutter
# killed under it ends it with code 1 and its one line. No other window opens: the
# saver may end when it loses the keyboard to one.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
w=320 h=240

start_mutter_nested nested "$w" "$h" 2
# shows X EXPECTED FILE: the monitor at X in the nested window, in FILE, is the frame.
shows() { mutter_grab "$E2E_TMP/whole.png" && convert "$E2E_TMP/whole.png" -crop "${w}x$h+$1+0" +repage "$3" &&
          same_frame "$3" "$2"; }
frames=30 seed=12345
expected="$E2E_TMP/render.png"
"$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" --out "$expected"
convert "$expected" -alpha off "$expected"
saver nested --seed "$seed" --frames "$frames"
for x in 0 "$w"; do
  shot="$E2E_TMP/monitor$x.png"
  wait_for shows "$x" "$expected" "$shot"
  same_picture "$frames frames, seed $seed, the monitor at x $x" "$shot" "$expected"
done
kill -TERM "$(pid_of nested)"
expect_eq "SIGTERM while holding the last frame ends by the signal" 143 "$(wait_exit nested)"
stop_compositor nested
stop_compositor nested-bus
stop_compositor nested-x

start_mutter headless "$w" "$h" 2
mutter_keys_open
saver key
# The saver's keyboard and its windows come some time after it starts, and a key before
# them reaches nobody: a key again until one ends it.
key_ends() { mutter_key && ended key; }
wait_for key_ends || fail "no key ended the saver"
expect_eq "a key: exit code" 0 "$(wait_exit key)"
expect_eq "a key: nothing printed" "" "$(cat "$E2E_TMP/key.out")"

: >"$E2E_LOG"
# Short of a picture, the saver's own protocol log shows when it has drawn: a buffer
# attached to one of its surfaces.
WAYLAND_DEBUG=client saver gone
attached() { grep -q 'wl_surface@[0-9]*\.attach' "$E2E_LOG"; }
wait_for attached || fail "the saver never attached a buffer under headless mutter"
check "the saver runs under headless mutter" running gone
kill_compositor_ends "mutter killed" gone headless mutter
