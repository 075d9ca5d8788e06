#!/usr/bin/env bash
# The idle watcher under KDE's compositor (KWin 5.27, virtual back end, two outputs), run
# as the compositor's user on its session bus, as a Plasma session runs it: it takes
# ext_idle_notifier_v1 (KWin also offers org_kde_kwin_idle), leaves
# org.freedesktop.ScreenSaver to KWin, shows the saver after 2 s without input, a whole
# sphere on both outputs; a key ends it, and it shows again; a window holding an idle
# inhibitor keeps it away until the window goes.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_KWIN_KEY:-}" ] || { echo "QUILLO_KWIN_KEY does not name a program" >&2; exit 1; }
[ -x "${QUILLO_INHIBITOR:-}" ] || { echo "QUILLO_INHIBITOR does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
w=320 h=240
start_kwin kwin "$w" "$h" 2

# Its stderr (and its savers') in a file the compositor's user may write.
touch "$E2E_TMP/watch.err"
chown "$compositor_user" "$E2E_TMP/watch.err"
start watch "${as_user[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" bash -c 'exec "$0" "$@" 2>"'"$E2E_TMP/watch.err"'"' \
  "$QUILLO_HACK" --idle 2 --verbose --seed 5
# The watcher is the first quillomarent under the start, its saver the one below it.
watcher_pid() {
  local pid
  for pid in $(pid_of watch) $(descendants "$(pid_of watch)"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" == quillomarent ] && { echo "$pid"; return; }
  done
}
saver_of() { local w; w=$(watcher_pid); [ -n "$w" ] && pgrep -P "$w"; }
has_saver() { [ -n "$(saver_of)" ]; }
no_saver() { [ -z "$(saver_of)" ]; }
shows() {
  sphere_shown "$E2E_TMP/left.png" "$w" "$h" kwin_grab Virtual-0 "$E2E_TMP/left.png" &&
    sphere_shown "$E2E_TMP/right.png" "$w" "$h" kwin_grab Virtual-1 "$E2E_TMP/right.png"
}
key_ends() { kwin_key; no_saver; }

wait_for grep -q 'idle source' "$E2E_TMP/watch.err" 2>/dev/null || fail "the watcher never named its idle source"
expect_eq "the idle source, and the ScreenSaver name left to KWin" \
  "quillomarent: idle source: ext_idle_notifier_v1, the saver after 2 s without input; org.freedesktop.ScreenSaver is another program's" \
  "$(head -n1 "$E2E_TMP/watch.err")"
for round in first again; do
  if wait_for has_saver; then
    check "$round: a whole sphere on both outputs" wait_for shows
    check "$round: a key ends the saver" wait_for key_ends
  else
    fail "$round: the watcher never started a saver"
  fi
done
check "the watcher goes on" running watch

# A video player's window, holding an idle inhibitor (lib.sh).
inhibitor_keeps_away
kill -TERM "$(watcher_pid)"
expect_eq "SIGTERM ends the watcher by the signal" 143 "$(wait_exit watch)"
expect_eq "nothing more on stderr" 1 "$(wc -l <"$E2E_TMP/watch.err")"
