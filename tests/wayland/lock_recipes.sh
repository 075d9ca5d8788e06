#!/usr/bin/env bash
# The README's swayidle lines, taken from README.md as they stand (README.Debian and the
# manual page must give the same), under headless sway with two outputs: the timeouts
# shortened, the saver named by its full path and given a settings flag. In pictures of
# both outputs from four grim loops at once, no desktop shows between the saver and the
# lock, the lock comes to cover both outputs, and the saver is gone; in the clients'
# protocol logs the lock drew on both outputs before the saver ended. The daemon and all
# it starts run in a process namespace of their own, so the recipe's pkill reaches only
# the saver this script started.
. "$(dirname "$0")/lib.sh"
for tool in swayidle swaylock unshare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done
readme="${QUILLO_SOURCE:?QUILLO_SOURCE names the source tree}/README.md"

# recipe: the first fenced block after the README's swayidle paragraph, its continued
# lines joined, sway's `exec` dropped, into REPLY.
recipe() {
  REPLY=$(awk '/^sway, with `swayidle`/ {found = 1}
               found && /^```/ {if (inside) exit; inside = 1; next}
               inside {sub(/\\$/, ""); printf "%s ", $0}' "$readme")
  REPLY=${REPLY#exec }
}
recipe
line=$REPLY
echo "the README's recipe: $line"
# The same lines in the Debian package's read-me (indented) and in the manual page
# (roff's escapes undone), each joined the same way.
debian=$(awk '/^sway, with swayidle/ {found = 1; next}
              found && /^    / {sub(/^ +/, ""); sub(/\\$/, ""); printf "%s ", $0; inside = 1; next}
              inside {exit}' "$QUILLO_SOURCE/packaging/debian/README.Debian")
page=$(awk '/^\.nf$/ {inside = 1; next} /^\.fi$/ {if (inside) exit} inside {print}' \
         "$QUILLO_SOURCE/host/x11/quillomarent.6.in" | sed 's/\\-/-/g; s/ *\\e$//; s/^ *//' | paste -sd' ')
expect_eq "README.Debian's swayidle lines" "$(tr -s ' ' <<<"$line" | sed 's/ $//')" "$(tr -s ' ' <<<"${debian#exec }" | sed 's/ $//')"
expect_eq "the manual page's swayidle lines" "$(tr -s ' ' <<<"$line" | sed 's/ $//')" "$(tr -s ' ' <<<"${page#exec }" | sed 's/ $//')"
# Each change must find what it changes, or the test would run something else. The
# lock's command waits for the gate file, which the script makes once it has seen the
# saver on both outputs: on a loaded machine the saver may take longer to show than the
# shortened lock timeout, and the order is what is tested, not the timeouts.
gate="$E2E_TMP/gate"
# shellcheck disable=SC2016
for edit in 's/timeout 300 /timeout 1 /' "s#timeout 600 '#timeout 4 'until [ -e $gate ]; do sleep 0.1; done; #" \
            "s#'quillomarent --wayland'#'$QUILLO_HACK --wayland --main-colour 40 2>$E2E_TMP/saver.log'#"; do
  edited=$(sed "$edit" <<<"$line")
  [ "$edited" != "$line" ] || { fail "the README's recipe has nothing for '$edit' to change: $line"; exit 1; }
  line=$edited
done
echo "run as: $line"

# A green desktop (lib.sh).
# Small outputs: a picture is written for every frame grim catches.
w=160 h=120
start_sway sway "output HEADLESS-1 resolution ${w}x$h position 0,0
output HEADLESS-2 resolution ${w}x$h position $w,0
output * bg #20a040 solid_color"

# The daemon runs the recipe's commands with sh, as sway's exec would; root needs no
# user namespace for a process namespace of its own.
ns=(unshare --pid --fork --mount-proc --kill-child)
[ "$(id -u)" -eq 0 ] || ns=(unshare --user --map-root-user --pid --fork --mount-proc --kill-child)
mkdir -p "$E2E_TMP/home"
# Every client in it logs its protocol messages: the saver into its own file (the edit
# above), the locker into the scripts' log, where no other client draws.
start idle "${ns[@]}" env HOME="$E2E_TMP/home" WAYLAND_DEBUG=client sh -c "$line"
# The namespace's processes are this script's unshare's descendants (lib.sh).
named() {
  local pid
  for pid in $(descendants "$(pid_of idle)"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$1" ] && echo "$pid"
  done
}
# end_namespace: unshare ignores SIGTERM while it waits; the namespace's first process,
# the daemon, takes everything in the namespace with it when it ends, and unshare then
# returns.
end_namespace() {
  kill -KILL "$(pgrep -P "$(pid_of idle)")"
  [ "$(wait_exit idle)" != running ] || fail "the daemon's namespace did not end"
}
has_saver() { [ -n "$(named quillomarent)" ]; }
no_saver() { [ -z "$(named quillomarent)" ]; }
has_lock() { [ -n "$(named swaylock)" ]; }

if ! wait_for has_saver || ! wait_for saver_shows; then
  fail "the recipe's saver never showed on both outputs"
  exit 1
fi
pass "after a second of idle the recipe's saver shows on both outputs"
saver_pid=$(named quillomarent)
check "it runs from its full path with the flag" grep -q -- "--main-colour" "/proc/$saver_pid/cmdline"

# Pictures until the lock has shown and the saver is gone (lib.sh).
start_shooters
touch "$gate"
# Until the lock covers both outputs: whatever came between the saver and the lock has
# been shown by then.
wait_for has_lock || fail "the recipe's locker never started"
if ! wait_for lock_shows; then
  stop_shooters
  fail "the lock never covered both outputs: they show $(kind "$E2E_TMP/now.png")"
  check "the saver is gone once the locker runs" no_saver
  end_namespace
  exit 1
fi
stop_shooters
judge_pictures
check "the saver is gone once the lock shows" wait_for no_saver

# The order, from the clients' own protocol logs (one clock for all): the locker had
# attached a buffer to a surface on each output before the saver's last message. A
# desktop shown between the two lasts a frame or so, and the pictures above catch it
# only when a grim was waiting for that frame; this holds whichever frames they caught.
# The stamps: lib.sh.
lock_before_saver_end "$(both_drawn "$E2E_LOG")" "$(grep "^\[" "$E2E_TMP/saver.log" 2>/dev/null | last_stamp)"

end_namespace
