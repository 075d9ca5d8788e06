#!/usr/bin/env bash
# Where the idle watcher cannot watch, it prints one line and exits 1: weston offers no
# idle protocol (with a session bus and without one, so no GNOME idle monitor either), an
# X11 session (no WAYLAND_DISPLAY) belongs to XScreenSaver's daemon, and a display that
# is not there is named.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/bus_peers.sh"
command -v weston >/dev/null || { echo "weston is not installed (tools/install-deps installs it)"; exit 1; }
start_weston weston 320 240
private_bus plain
bus=$DBUS_SESSION_BUS_ADDRESS
unset DBUS_SESSION_BUS_ADDRESS

looked_for="quillomarent: no idle source in this session: the compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle"
# what | environment for the watcher | its one line
cases=(
  "weston, no session bus|WAYLAND_DISPLAY=$WAYLAND_DISPLAY|$looked_for, and there is no session bus for org.gnome.Mutter.IdleMonitor"
  "weston, a session bus without GNOME|WAYLAND_DISPLAY=$WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=$bus|$looked_for, and org.gnome.Mutter.IdleMonitor is not on the session bus"
  "an X11 session|DISPLAY=:0|quillomarent: --idle watches a Wayland session, and WAYLAND_DISPLAY is not set: in an X11 session XScreenSaver's daemon starts the saver (quillomarent --root)"
  "no display at all||quillomarent: --idle watches a Wayland session, and WAYLAND_DISPLAY is not set: in an X11 session XScreenSaver's daemon starts the saver (quillomarent --root)"
  "a display that is not there|WAYLAND_DISPLAY=wayland-9|quillomarent: cannot connect to the Wayland display at $XDG_RUNTIME_DIR/wayland-9: No such file or directory"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what environment line <<<"$row"
  # shellcheck disable=SC2086
  env -u WAYLAND_DISPLAY -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS $environment "$QUILLO_HACK" --idle 1 --verbose \
    2>"$E2E_TMP/err" >"$E2E_TMP/out" </dev/null
  expect_eq "$what: exit code" 1 "$?"
  expect_eq "$what: its one line" "$line" "$(cat "$E2E_TMP/err")"
  expect_eq "$what: nothing on stdout" "" "$(cat "$E2E_TMP/out")"
done
check "weston still runs" running weston
