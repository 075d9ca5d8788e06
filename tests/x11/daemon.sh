#!/usr/bin/env bash
# The hack installed (cmake --install into a temporary prefix) and run by the real
# XScreenSaver daemon on a private Xvfb with two screens: after -activate each screen
# shows a whole sphere (its shell's rim) with its dark core and green glow patches
# (--main-colour 85, no colour cycling); -deactivate ends every hack,
# and nothing of the run is left behind; 44 cycles of -activate, -deactivate as soon as
# the daemon has forked the hacks, each ended before the next, leave no line of the
# hack's in the daemon's log, and the daemon names no ending of the hack's as abnormal
# (its own helpers' endings are shown apart and fail nothing). QUILLO_PICTURE, when
# set, keeps the first screen's picture there.
. "$(dirname "$0")/lib.sh"
for tool in xscreensaver xscreensaver-command; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done

# A prefix that the daemon's user can read, outside root's private temporary folder.
prefix="$E2E_TMP/prefix"
chmod 755 "$E2E_TMP"
"$CMAKE_COMMAND" --install "$QUILLO_BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  { fail "cmake --install: $(tail -n 3 "$E2E_TMP/install.log")"; exit 1; }
installed="$prefix/libexec/xscreensaver/quillomarent"
check "installed: the hack" test -x "$installed"
check "installed: the dialog file" test -f "$prefix/share/xscreensaver/config/quillomarent.xml"
check "installed: the manual page, compressed" test -f "$prefix/share/man/man6/quillomarent.6.gz"
# Whatever the daemon started from this prefix is ended at exit, and counts as a failure.
E2E_REAP="$installed"

home="$E2E_TMP/home"
mkdir -p "$home"
cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
splash: False
lock: False
fade: False
unfade: False
programs: GL: $installed --root --main-colour 85 --change-rate 0
CONF

start_x -screen 0 640x480x24 -screen 1 480x360x24
# What the daemon starts carries this tag: this run's processes, never another run's,
# nor a process that took the number of one of them that ended.
tag=$E2E_TMP
start_daemon "$home" QUILLO_E2E_TAG="$tag"
pass "the daemon runs"

hack_pids() { pgrep -f -- "^$installed " | tr '\n' ' '; }
hacks_running() { [ "$(hack_pids | wc -w)" -eq "$1" ]; }
# The daemon's word on this run's hacks and on its graphics process (xscreensaver-gfx),
# which it launches on each -activate and ends on -deactivate, and which forks the hacks.
forks() { grep -a -c "forked \"$installed " "$E2E_LOG"; }
gfx_launched() { grep -a -c ': launched xscreensaver-gfx' "$E2E_LOG"; }
gfx_exited() { grep -a -c ': xscreensaver-gfx exited' "$E2E_LOG"; }
forked_both() { [ "$(forks)" -ge $(($1 + 2)) ]; }
cycle_over() { [ "$(gfx_exited)" -eq "$(gfx_launched)" ] && hacks_running 0; }
xscreensaver-command -activate >/dev/null 2>&1
wait_for hacks_running 2
expect_eq "hack processes after -activate, one per screen" 2 "$(hack_pids | wc -w)"
check "each runs with XSCREENSAVER_WINDOW set" bash -c "for p in $(hack_pids); do
  tr '\\0' '\\n' </proc/\$p/environ | grep -q '^XSCREENSAVER_WINDOW=' || exit 1; done"

# screen_ok SCREEN W H: the whole sphere, a dark core, green patches on that screen.
screen_ok() {
  local file="$E2E_TMP/screen$1.png" r g b core
  sphere_shown "$file" "$2" "$3" shot "$file" "$1" || return 1
  # The core: an opaque dark grey disc (0.15 of full scale, 38) at the centre, 0.16 of H
  # across; caps and patches only add to it, so nothing inside it is darker.
  core=$(( $3 / 20 ))
  read -r r g b <<<"$(min_rgb "$file" "${core}x$core+$(($2 / 2 - core / 2))+$(($3 / 2 - core / 2))")"
  # The patches: over the whole sphere green outweighs red and blue twice over (the
  # shell's faint magenta, the cyan bolts and the caps add a little of both).
  read -r pr pg pb <<<"$(mean_rgb "$file" "$(drawn_box "$file" | awk '{print $1 "x" $2 "+" $3 "+" $4}')")"
  echo "      core min $r $g $b, sphere mean $pr $pg $pb" >"$E2E_TMP/why"
  [ "$pg" -gt $((2 * pr)) ] && [ "$pg" -gt $((2 * pb)) ] && [ "$r" -ge 30 ] && [ "$g" -ge 30 ] && [ "$b" -ge 30 ]
}
for screen in "0 640 480" "1 480 360"; do
  read -r n w h <<<"$screen"
  if wait_for screen_ok "$n" "$w" "$h"; then pass "screen $n (${w}x$h): a whole sphere with green patches"
  else fail "screen $n (${w}x$h): $(cat "$E2E_TMP/why")"; fi
done
[ -n "${QUILLO_PICTURE:-}" ] && cp "$E2E_TMP/screen0.png" "$QUILLO_PICTURE"

now_ms
deactivated=$REPLY
xscreensaver-command -deactivate >/dev/null 2>&1
wait_for cycle_over
expect_eq "hack processes once -deactivate has ended them ($(took "$deactivated") ms)" "" "$(hack_pids)"

# Stopped right after they start, again and again, so the daemon's hacks are still
# setting up when it stops them and destroys their windows. None may call that a
# failure. Each -deactivate follows the daemon's word that it has forked both of the
# cycle's hacks, the earliest point at which a hack runs: a -deactivate that reaches
# XScreenSaver 6.06 while its graphics process (xscreensaver-gfx) is still starting is
# lost now and then under load. That process then blanks and runs the hacks on while the
# daemon counts itself unblanked, and it launches none at the next -activate, so a
# cycle started then forks nothing. While a graphics process of its runs, even one it
# has told to end, the daemon launches no other, so each next -activate follows the
# daemon's word that the one it launched has exited, and no hack is left.
# A cycle that fails ends the run of them, so that one fault is not waited out 44 times.
cycles=44 whole=0 before=$(forks)
for cycle in $(seq "$cycles"); do
  count=$(forks)
  xscreensaver-command -activate >/dev/null 2>&1
  wait_for forked_both "$count" ||
    { fail "cycle $cycle: the daemon forked $(($(forks) - count)) of its two hacks"; break; }
  xscreensaver-command -deactivate >/dev/null 2>&1
  wait_for cycle_over || { fail "cycle $cycle: after -deactivate, graphics processes exited" \
    "$(gfx_exited) of $(gfx_launched) launched, hacks left running: $(hack_pids | wc -w)"; break; }
  whole=$((whole + 1))
done
expect_eq "cycles forked and ended whole" "$cycles" "$whole"
[ "$whole" -eq "$cycles" ] &&
  expect_eq "hacks the daemon forked in those cycles" $((2 * cycles)) "$(($(forks) - before))"
expect_eq "the hack's own lines in the daemon's log" "" "$(grep -a 'quillomarent: ' "$E2E_LOG" | sort | uniq -c | head -n 5)"
IFS='|' read -r -d '' hack_failures helper_failures <<<"$(daemon_failures "$installed")"
expect_eq "the hack logged as exiting abnormally" "" "$(head -n 5 <<<"$hack_failures")"
# Not the hack's. The daemon's GL visual probe (xscreensaver-gl-visual) is not installed
# here (Debian ships it with GL hacks of its own), so on every run, at any load, each
# probe logs "did not report a GL visual" and the daemon runs the hack on the default
# visual, which the checks above held on.
echo "      the daemon's own helpers ending abnormally (not failures): $(grep -c . <<<"$helper_failures")"
grep . <<<"$helper_failures" | head -n 3 | sed 's/^/        /'

xscreensaver-command -exit >/dev/null 2>&1
expect_eq "the daemon ends on -exit" 0 "$(wait_exit daemon)"
# Its helpers and hacks end after it, each in its own time.
none_left() { [ -z "$(own_processes "$tag")" ]; }
wait_for none_left
expect_eq "processes of the daemon's run left" "" \
  "$(for p in $(own_processes "$tag"); do tr '\0' ' ' <"/proc/$p/cmdline"; echo; done | paste -sd'|')"
