#!/usr/bin/env bash
# The enabling steps, run as a user would run them: the commands of README.Debian's
# XScreenSaver steps, which the manual page's ENABLING section (as man shows it) and
# README.md give alike, run one by one by the daemon's user with the package installed
# in a root of its own, under XScreenSaver's daemon on a private Xvfb. Once with no
# ~/.xscreensaver (as after xscreensaver-settings was opened and closed) and once with
# one as xscreensaver-settings writes it after a change: each time the daemon then runs
# the packaged quillomarent with exactly --root, and a file that held other lines keeps
# them.
. "$(dirname "$0")/lib.sh"
for tool in xscreensaver xscreensaver-command; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
# The daemon's user reads the root and the homes.
chmod 755 "$E2E_TMP"
build_deb 0022 "$E2E_TMP/pkg"
root="$E2E_TMP/root"
in_root "$root" --force-depends --install "$DEB" || { fail "dpkg --install: $(tail -n 3 "$E2E_TMP/dpkg.log")"; exit 1; }
hack="$root/usr/libexec/xscreensaver/quillomarent"
# The daemon puts its own folder of hacks before PATH: where the machine has a
# quillomarent installed there, that one is what the steps make it run.
if [ -e /usr/libexec/xscreensaver/quillomarent ]; then
  hack=/usr/libexec/xscreensaver/quillomarent
  echo "      this machine has $hack installed, which the daemon finds first: the steps are checked with it"
fi

# The commands, "$ " and all before it taken off, from each text's XScreenSaver steps.
from_readme_debian() {
  awk '/^Quillomarent for XScreenSaver$/ {on = 1; getline; next} on && /^===/ {exit}
       on && /^ +\$ / {sub(/^ +\$ /, ""); print}' "$1"
}
from_manual_page() {
  LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$1" 2>/dev/null |
    awk '/^ENABLING$/ {s = 1; next} s && /^[A-Z]/ {exit} s && /^   [^ ]/ {x = ($0 == "   XScreenSaver"); next}
         s && x && /^ +\$ / {sub(/^ +\$ /, ""); print}'
}
from_readme() {
  awk '/^## / {x = ($0 == "## Linux: the XScreenSaver hack"); next} x && /^\$ / {sub(/^\$ /, ""); print}' "$1"
}
steps=$(from_readme_debian "$root/usr/share/doc/quillomarent/README.Debian")
check "README.Debian gives commands to run" test -n "$steps"
expect_eq "the manual page's commands, README.Debian's" "$steps" \
  "$(from_manual_page "$root/usr/share/man/man6/quillomarent.6.gz")"
expect_eq "README.md's commands, README.Debian's" "$steps" "$(from_readme "$QUILLO_SOURCE/README.md")"

# The hack under the daemon: its argument list (NUL-separated, as "a|b") for each
# process whose program is $hack.
packaged_hacks() {
  local p
  for p in $(daemon_tree); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" == "$hack" ] && tr '\0' '|' <"/proc/$p/cmdline" && echo
  done
}
# The daemon starts it as "quillomarent --root", which no command-line pattern of the
# path matches: leftovers are found by their program.
anywhere() {
  local exe
  for exe in /proc/[0-9]*/exe; do [ "$(readlink "$exe" 2>/dev/null)" == "$hack" ] && echo "${exe//[!0-9]/}"; done
}
hack_runs() { [ "$(packaged_hacks | head -n1)" == "quillomarent|--root|" ]; }
# By its program, not among the daemon's descendants: a hack whose parent has gone on
# -deactivate is no longer one of them, and may still be ending.
none_runs() { [ -z "$(anywhere)" ]; }

# enable CASE: the steps in a fresh home (with ~/.xscreensaver from $E2E_TMP/CASE.before
# when that exists) and a fresh daemon.
enable() {
  local case=$1 home="$E2E_TMP/home-$1" step
  mkdir -p "$home"
  [ -f "$E2E_TMP/$case.before" ] && cp "$E2E_TMP/$case.before" "$home/.xscreensaver"
  start_x -screen 0 320x240x24
  start_daemon "$home" PATH="$root/usr/bin:/usr/bin:/bin"
  while IFS= read -r step; do
    "${DAEMON_AS[@]}" env HOME="$home" DISPLAY="$DISPLAY" PATH="$root/usr/bin:/usr/bin:/bin" sh -c "$step" \
      >>"$E2E_TMP/$case.steps" 2>&1
    expect_eq "$case: \$ $step" 0 "$?"
  done <<<"$steps"
  if wait_for hack_runs; then pass "$case: the daemon runs $hack: $(packaged_hacks | head -n1)"
  else fail "$case: the daemon runs no '$hack --root': '$(packaged_hacks | paste -sd' ')'; $(tail -n 3 "$E2E_LOG")"; fi
  cp "$home/.xscreensaver" "$E2E_TMP/$case.after" 2>/dev/null
  xscreensaver-command -deactivate >/dev/null 2>&1
  check "$case: -deactivate ends it" wait_for none_runs
  xscreensaver-command -exit >/dev/null 2>&1
  expect_eq "$case: the daemon ends on -exit" 0 "$(wait_exit daemon)"
  expect_eq "$case: processes of $hack left" "" "$(anywhere | paste -sd' ')"
}

enable without-a-file

# As xscreensaver-settings 6.06 writes the file once a setting has changed: settings,
# then the list, each entry's line ending in \n\ and the list in an empty line.
tab=$'\t'
cat >"$E2E_TMP/settings-written.before" <<CONF
# XScreenSaver Preferences File
timeout:${tab}0:11:00
mode:${tab}${tab}random
selected:${tab}-1

programs:${tab}${tab}${tab}${tab}${tab}${tab}${tab}${tab}      \\
${tab}${tab}${tab}${tab}maze --root${tab}${tab}${tab}${tab}    \\n\\
- GL: ${tab}${tab}${tab}${tab}superquadrics --root${tab}${tab}${tab}    \\n\\
${tab}${tab}${tab}${tab}attraction --root${tab}${tab}${tab}    \\n\\


pointerHysteresis:  10
CONF
enable settings-written
expect_eq "settings-written: what the steps changed in the file" \
  ">   GL: quillomarent --root \\n\\" \
  "$(diff "$E2E_TMP/settings-written.before" "$E2E_TMP/settings-written.after" | grep '^[<>]')"
