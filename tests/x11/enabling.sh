#!/usr/bin/env bash
# The enabling steps and the removal line, run as a user would run them: the commands of
# README.Debian's XScreenSaver steps and of its Removing section, which the manual
# page's ENABLING section (as man shows it) and README.md give alike, run one by one by
# the daemon's user with the package installed in a root of its own, under
# XScreenSaver's daemon on a private Xvfb. With no ~/.xscreensaver (as after
# xscreensaver-settings was opened and closed), with one as xscreensaver-settings
# writes it after a change, and with one in "Only One Screen Saver" mode: each time the
# daemon then runs the packaged quillomarent with exactly --root, the steps add one line
# and change nothing else (so the chosen hack stays chosen, and the daemon runs it in
# that mode), and with the package purged the removal line gives back the file as it
# was. The removal line also takes away the entry as xscreensaver-settings rewrites it.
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
# What this script's daemons start carries this tag: their processes, not another run's.
tag=$E2E_TMP

# The commands, "$ " and all before it taken off, from each text's XScreenSaver steps
# (WHICH "steps") or its removal text (WHICH "removal").
from_readme_debian() {
  local want="Quillomarent for XScreenSaver"
  [ "$2" == removal ] && want=Removing
  awk -v want="$want" '/^(=+|-+)$/ {section = previous; next} {previous = $0}
       section == want && /^ +\$ / {sub(/^ +\$ /, ""); print}' "$1"
}
from_manual_page() {
  local want=XScreenSaver
  [ "$2" == removal ] && want=Removal
  LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$1" 2>/dev/null |
    awk -v want="   $want" '/^ENABLING$/ {s = 1; next} s && /^[A-Z]/ {exit} s && /^   [^ ]/ {x = ($0 == want); next}
         s && x && /^ +\$ / {sub(/^ +\$ /, ""); print}'
}
# README.md gives the steps in the section's first block of commands, the removal in
# the second.
from_readme() {
  local want=1
  [ "$2" == removal ] && want=2
  awk -v want="$want" '/^## / {x = ($0 == "## Linux: the XScreenSaver hack"); next}
       x && /^```/ {inside = !inside; if (inside) {block++; found = 0}; next}
       x && inside && /^\$ / {if (!found) {found = 1; n++}; if (n == want) {sub(/^\$ /, ""); print}}' "$1"
}
for which in steps removal; do
  printf -v "$which" '%s' "$(from_readme_debian "$root/usr/share/doc/quillomarent/README.Debian" "$which")"
  check "README.Debian gives $which to run" test -n "${!which}"
  expect_eq "the manual page's $which, README.Debian's" "${!which}" \
    "$(from_manual_page "$root/usr/share/man/man6/quillomarent.6.gz" "$which")"
  expect_eq "README.md's $which, README.Debian's" "${!which}" "$(from_readme "$QUILLO_SOURCE/README.md" "$which")"
done

# The hack under the daemon: its argument list (NUL-separated, as "a|b") for each of
# this script's processes whose program is $hack.
packaged_hacks() {
  local p
  for p in $(own_processes "$tag" "$hack"); do tr '\0' '|' <"/proc/$p/cmdline" && echo; done
}
hack_runs() { [ "$(packaged_hacks | head -n1)" == "quillomarent|--root|" ]; }
# By program and tag, not among the daemon's descendants: a hack whose parent has gone on
# -deactivate is no longer one of them, and may still be ending.
none_runs() { [ -z "$(own_processes "$tag" "$hack")" ]; }

# The user's other hacks: stand-ins on the daemon's PATH that run until it ends them.
mkdir -p "$E2E_TMP/hacks"
for name in first-hack chosen-hack last-hack; do
  printf '#!/bin/sh\n# A stand-in for one of the user'"'"'s hacks: it runs until the daemon ends it.\nexec sleep 100000\n' \
    >"$E2E_TMP/hacks/$name"
  chmod 755 "$E2E_TMP/hacks/$name"
done
path="$root/usr/bin:$E2E_TMP/hacks:/usr/bin:/bin"
# forked COMMAND: the daemon's log names COMMAND as forked after the first $FROM lines.
forked() { tail -n "+$((FROM + 1))" "$E2E_LOG" | grep -a -q -F "forked \"$1\""; }
# chosen_runs CASE: in "Only One Screen Saver" mode, -activate runs the chosen hack.
chosen_runs() {
  FROM=$(wc -l <"$E2E_LOG")
  xscreensaver-command -activate >/dev/null 2>&1
  check "$1: -activate runs the chosen hack, chosen-hack --root" wait_for forked "chosen-hack --root"
  xscreensaver-command -deactivate >/dev/null 2>&1
}
# as_user HOME COMMAND: a step, run by the daemon's user in that home.
as_user() {
  "${DAEMON_AS[@]}" env HOME="$1" DISPLAY="$DISPLAY" PATH="$path" sh -c "$2"
}

# enable CASE: the package installed, the steps in a fresh home (with ~/.xscreensaver
# from $E2E_TMP/CASE.before when that exists) and a fresh daemon; then the package
# purged and the removal line run. The files after each: CASE.after, CASE.removed.
enable() {
  local case=$1 home="$E2E_TMP/home-$1" step
  in_root "$root" --force-depends --install "$DEB" || fail "$case: dpkg --install: $(tail -n 3 "$E2E_TMP/dpkg.log")"
  mkdir -p "$home"
  [ -f "$E2E_TMP/$case.before" ] && cp "$E2E_TMP/$case.before" "$home/.xscreensaver"
  start_x -screen 0 320x240x24
  start_daemon "$home" PATH="$path" QUILLO_E2E_TAG="$tag"
  while IFS= read -r step; do
    as_user "$home" "$step" >>"$E2E_TMP/$case.steps" 2>&1
    expect_eq "$case: \$ $step" 0 "$?"
  done <<<"$steps"
  if wait_for hack_runs; then pass "$case: the daemon runs $hack: $(packaged_hacks | head -n1)"
  else fail "$case: the daemon runs no '$hack --root': '$(packaged_hacks | paste -sd' ')'; $(tail -n 3 "$E2E_LOG")"; fi
  cp "$home/.xscreensaver" "$E2E_TMP/$case.after" 2>/dev/null
  xscreensaver-command -deactivate >/dev/null 2>&1
  check "$case: -deactivate ends it" wait_for none_runs
  grep -q '^mode:[[:space:]]*one' "$home/.xscreensaver" && chosen_runs "$case"

  in_root "$root" --purge quillomarent || fail "$case: dpkg --purge: $(tail -n 3 "$E2E_TMP/dpkg.log")"
  as_user "$home" "$removal" >>"$E2E_TMP/$case.steps" 2>&1
  expect_eq "$case: with the package purged, \$ $removal" 0 "$?"
  cp "$home/.xscreensaver" "$E2E_TMP/$case.removed" 2>/dev/null
  grep -q '^mode:[[:space:]]*one' "$home/.xscreensaver" && chosen_runs "$case, the line removed"
  xscreensaver-command -exit >/dev/null 2>&1
  expect_eq "$case: the daemon ends on -exit" 0 "$(wait_exit daemon)"
  check "$case: none of its hacks left" wait_for none_runs
}
# changes CASE: what the steps changed in the file, and what the removal line left
# changed, as diff's added and taken lines.
changes() { diff "$E2E_TMP/$1.before" "$E2E_TMP/$1.after" | grep '^[<>]'; }
left() { diff "$E2E_TMP/$1.before" "$E2E_TMP/$1.removed" | grep '^[<>]'; }
added=">   GL: quillomarent --root \\n\\"

enable without-a-file
expect_eq "without-a-file: the list the steps made" "programs: \\
  GL: quillomarent --root \\n\\" "$(cat "$E2E_TMP/without-a-file.after")"
expect_eq "without-a-file: the list the removal line left" "programs: \\" "$(cat "$E2E_TMP/without-a-file.removed")"

# As xscreensaver-settings 6.06 writes the file once a setting has changed: settings,
# then the list, each entry's line ending in \n\ (a turned-off one led by "-") and the
# list in an empty line.
tab=$'\t'
cat >"$E2E_TMP/settings-written.before" <<CONF
# XScreenSaver Preferences File
timeout:${tab}0:11:00
mode:${tab}${tab}random
selected:${tab}-1

programs:${tab}${tab}${tab}${tab}${tab}${tab}${tab}${tab}      \\
${tab}${tab}${tab}${tab}first-hack --root${tab}${tab}${tab}${tab}    \\n\\
- GL: ${tab}${tab}${tab}${tab}chosen-hack --root${tab}${tab}${tab}    \\n\\
${tab}${tab}${tab}${tab}last-hack --root${tab}${tab}${tab}    \\n\\


pointerHysteresis:  10
CONF
enable settings-written
expect_eq "settings-written: what the steps changed in the file" "$added" "$(changes settings-written)"
expect_eq "settings-written: what the removal line left changed" "" "$(left settings-written)"

# "Only One Screen Saver" mode, the second hack chosen (selected: counts from 0).
sed -e "s/^mode:.*/mode:${tab}${tab}one/" -e "s/^selected:.*/selected:${tab}1/" -e 's/^- GL: /  GL: /' \
  "$E2E_TMP/settings-written.before" >"$E2E_TMP/only-one.before"
enable only-one
expect_eq "only-one: what the steps changed in the file" "$added" "$(changes only-one)"
expect_eq "only-one: what the removal line left changed" "" "$(left only-one)"

# The entry as xscreensaver-settings rewrites it once the hack's own settings were
# changed, or the hack turned off: the removal line takes it away and nothing else.
home_file='~/.xscreensaver'
while IFS='|' read -r name entry; do
  file="$E2E_TMP/rewritten-$name"
  entry=$entry awk '{print} /first-hack/ {print ENVIRON["entry"]}' "$E2E_TMP/settings-written.before" >"$file.before"
  cp "$file.before" "$file"
  sh -c "${removal//"$home_file"/$file}"
  expect_eq "the removal line on the entry $name" "< $entry" "$(diff "$file.before" "$file" | grep '^[<>]')"
done <<ENTRIES
with-flags|  GL: ${tab}${tab}${tab}${tab}quillomarent --root --coverage 30 --fps${tab}    \\n\\
turned-off|- GL: ${tab}${tab}${tab}${tab}quillomarent --root${tab}${tab}${tab}    \\n\\
ENTRIES
