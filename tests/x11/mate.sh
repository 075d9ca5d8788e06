#!/usr/bin/env bash
# The Debian package under MATE's screen saver (mate-screensaver 1.26), which lists the
# themes in applications/screensavers/*.desktop and runs only commands in its known
# folders of hacks: with the package installed in a root of its own (its share/ on
# XDG_DATA_DIRS, its folder of hacks mounted over /usr/libexec/xscreensaver in a mount
# namespace of the saver's own, so that the machine never sees it), on a private Xvfb
# with a session bus of its own, the theme chosen by gsettings ("Only one" mode),
# activation runs the packaged hack with --root on the saver's window and shows a
# whole sphere; deactivation ends it, and nothing of the run is left.
. "$(dirname "$0")/lib.sh"
for tool in mate-screensaver mate-screensaver-command gsettings dbus-daemon unshare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
hacks_folder=/usr/libexec/xscreensaver
[ -d "$hacks_folder" ] || { echo "$hacks_folder is missing (the xscreensaver package makes it)"; exit 1; }
# A mount namespace: root makes one, another user one inside a user namespace of its own.
[ "$(id -u)" -eq 0 ] || { echo "run as root: a user's namespace cannot switch to the saver's user"; exit 77; }
# The saver's user reads the root and its home.
chmod 755 "$E2E_TMP"
build_deb 0022 "$E2E_TMP/pkg"
root="$E2E_TMP/root"
in_root "$root" --force-depends --install "$DEB" || { fail "dpkg --install: $(tail -n 3 "$E2E_TMP/dpkg.log")"; exit 1; }
theme=$root/usr/share/applications/screensavers/quillomarent.desktop
check "the package installs the theme $theme" test -f "$theme"
expect_eq "the theme's command" "Exec=$hacks_folder/quillomarent --root" "$(grep '^Exec=' "$theme" 2>/dev/null)"
hack="$root/usr/libexec/xscreensaver/quillomarent"
# What the saver starts carries this tag: this run's processes, never another run's.
tag=$E2E_TMP

home="$E2E_TMP/home"
runtime="$E2E_TMP/runtime"
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
saver_user "$home"
[ ${#DAEMON_AS[@]} -eq 0 ] || chown quillo-saver "$runtime"
start_x -screen 0 640x480x24
session=(env HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin
         XDG_DATA_DIRS="$root/usr/share:/usr/share" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
"${DAEMON_AS[@]}" "${session[@]}" dbus-daemon --session --fork --address="unix:path=$runtime/bus" \
  --print-pid=1 >"$E2E_TMP/bus.pid" 2>>"$E2E_LOG" || { fail "no session bus: $(tail -n 3 "$E2E_LOG")"; exit 1; }
on_exit "kill $(cat "$E2E_TMP/bus.pid") 2>/dev/null"
as_saver() { "${DAEMON_AS[@]}" "${session[@]}" "$@"; }

# The theme's name is its file's, under the folder's prefix.
for setting in "mode 'single'" "themes ['screensavers-quillomarent']" "lock-enabled false" \
               "idle-activation-enabled false"; do
  as_saver gsettings set org.mate.screensaver ${setting%% *} "${setting#* }" 2>>"$E2E_LOG"
  expect_eq "gsettings: ${setting%% *}" "${setting#* }" "$(as_saver gsettings get org.mate.screensaver "${setting%% *}")"
done
start mate unshare --mount --propagation private sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
  "$root$hacks_folder" "$hacks_folder" "${DAEMON_AS[@]}" "${session[@]}" QUILLO_E2E_TAG="$tag" mate-screensaver --no-daemon
on_exit 'for p in $(own_processes "$tag") $(hack_pids); do kill -KILL "$p" 2>/dev/null; done'
answers() { as_saver mate-screensaver-command --query >/dev/null 2>&1; }
wait_for answers || { fail "mate-screensaver did not answer: $(tail -n 5 "$E2E_LOG")"; exit 1; }
pass "mate-screensaver runs"

# The saver hands its hacks an environment of its own making, without the tag: they are
# found by the private display.
hack_pids() { processes_with "DISPLAY=$DISPLAY" "$hack"; }
hacks() { for p in $(hack_pids); do tr '\0' '|' <"/proc/$p/cmdline"; echo; done; }
hack_runs() { [ -n "$(hacks)" ]; }
no_hack() { [ -z "$(hacks)" ]; }
as_saver mate-screensaver-command --activate >>"$E2E_LOG" 2>&1
if wait_for hack_runs; then
  expect_eq "activated, it runs the packaged hack" "$hacks_folder/quillomarent|--root|" "$(hacks | head -n 1)"
  check "the hack draws on the saver's window (XSCREENSAVER_WINDOW set)" \
    grep -qz '^XSCREENSAVER_WINDOW=' "/proc/$(hack_pids | head -n 1)/environ"
else
  fail "activated, mate-screensaver runs no $hack: $(tail -n 5 "$E2E_LOG")"
fi
expect_sphere "the saver's screen" "$E2E_TMP/screen.png" 640 480 shot "$E2E_TMP/screen.png"
[ -n "${QUILLO_PICTURE:-}" ] && cp "$E2E_TMP/screen.png" "$QUILLO_PICTURE"

as_saver mate-screensaver-command --deactivate >>"$E2E_LOG" 2>&1
check "deactivated, the hack has ended" wait_for no_hack
as_saver mate-screensaver-command --exit >>"$E2E_LOG" 2>&1
expect_eq "mate-screensaver ends on --exit" 0 "$(wait_exit mate)"
kill "$(cat "$E2E_TMP/bus.pid")" 2>/dev/null
none_left() { [ -z "$(own_processes "$tag")$(hack_pids)" ]; }
wait_for none_left
expect_eq "processes of the run left" "" "$(own_processes "$tag" | paste -sd' ')$(hack_pids | paste -sd' ')"
