#!/usr/bin/env bash
# The idle watcher (`quillomarent --idle 2`) under headless mutter 43, GNOME's compositor,
# which offers no idle protocol: GNOME's idle monitor on mutter's session bus counts the
# idle time. The saver shows after 2 s without input in its fullscreen fallback (headless
# mutter gives no pictures: its own protocol log shows a fullscreen toplevel and a buffer
# attached), a key through mutter's remote-desktop API ends it, and it shows again 2 s
# later. The watcher runs as mutter's user, as the session bus lets only that user in.
. "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
start_mutter gnome 320 240 1
monitor_up() {
  "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" busctl --user status org.gnome.Mutter.IdleMonitor \
    >/dev/null 2>&1
}
wait_for monitor_up || fail "mutter's idle monitor did not come on its bus"
mutter_keys_open
# A new remote-desktop device may lose its first key: this one only wakes it.
mutter_key || fail "the first key was not sent"

# Each saver's protocol log on its own, from WAYLAND_DEBUG, in the watcher's stderr.
now_ms
started=$REPLY
start watch "${as_user[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" WAYLAND_DEBUG=client "$QUILLO_HACK" --idle 2 --verbose
# The watcher, below runuser and env, and its saver below it.
saver_pid() {
  local pid
  for pid in $(descendants "$(pid_of watch)"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- ' --wayland' && { echo "$pid"; return; }
  done
}
has_saver() { [ -n "$(saver_pid)" ]; }
no_saver() { [ -z "$(saver_pid)" ]; }
expect_eq "--verbose names GNOME's idle monitor" \
  "quillomarent: idle source: org.gnome.Mutter.IdleMonitor, the saver after 2 s without input; org.freedesktop.ScreenSaver served here" \
  "$(wait_for grep -q 'idle source' "$E2E_LOG"; grep -m1 'idle source' "$E2E_LOG")"
# shown: a saver runs, and since MARK its log has a fullscreen toplevel with a buffer.
shown() {
  has_saver && tail -n +"$1" "$E2E_LOG" | grep -q 'xdg_toplevel@[0-9]*\.set_fullscreen' &&
    tail -n +"$1" "$E2E_LOG" | grep -q 'wl_surface@[0-9]*\.attach'
}
key_ends() { mutter_key && no_saver; }

mark=$(($(wc -l <"$E2E_LOG") + 1))
if wait_for shown "$mark"; then
  echo "time: the saver showed $(took "$started") ms after the watcher started (2000 ms of idle asked)"
  check "a key ends the saver" wait_for key_ends
  check "the watcher goes on" running watch
  now_ms
  keyed=$REPLY
  mark=$(($(wc -l <"$E2E_LOG") + 1))
  if wait_for shown "$mark"; then
    after=$(took "$keyed")
    echo "time: it showed again $after ms after the key"
    check "not before the idle time (2000 ms)" test "$after" -ge 1900
  else
    fail "after the key the saver never showed again"
  fi
else
  fail "the watcher never showed a saver under mutter"
fi
kill -TERM "$(pid_of watch)"
check "SIGTERM ends the watcher" test "$(wait_exit watch)" != running
check "and its saver" wait_for no_saver
