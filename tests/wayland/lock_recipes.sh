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

# A green desktop (swaybg), so that it differs from both the saver's black and the
# lock's white.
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

# kind FILE: what each output shows in a picture of both, as "LEFT|RIGHT", each
# "saver" (black corners, a lit middle), "lock" (swaylock's white) or "desktop" (the
# green, or anything else). The two outputs are read back one after the other, so one
# may show the lock while the other still shows the saver.
kind() {
  local x corner what=()
  for x in 0 "$w"; do
    corner=$(mean_rgb "$1" "8x8+$x+0")
    if [ "$corner" == "0 0 0" ] && [ "$(lit_percent "$1" "${w}x$h+$x+0")" -gt 0 ]; then what+=(saver)
    elif [ "$corner" == "255 255 255" ]; then what+=(lock)
    else what+=("desktop ($corner)")
    fi
  done
  echo "${what[0]}|${what[1]}"
}
shot() { grim -t ppm - 2>>"$E2E_LOG" | convert ppm:- -alpha off "$1" 2>>"$E2E_LOG"; }
lock_shows() { shot "$E2E_TMP/now.png" && [ "$(kind "$E2E_TMP/now.png")" == "lock|lock" ]; }
saver_shows() { shot "$E2E_TMP/first.png" && [ "$(kind "$E2E_TMP/first.png")" == "saver|saver" ]; }

if ! wait_for has_saver || ! wait_for saver_shows; then
  fail "the recipe's saver never showed on both outputs"
  exit 1
fi
pass "after a second of idle the recipe's saver shows on both outputs"
saver_pid=$(named quillomarent)
check "it runs from its full path with the flag" grep -q -- "--main-colour" "/proc/$saver_pid/cmdline"

# Raw pictures from four loops of grim at once, until the lock has shown and the saver
# is gone; judged afterwards, so that judging takes no time between two. grim asks for
# the output's next frame: with one loop the frame or two between a saver's end and a
# lock's first frame was caught about half the time, as a grim process spends most of
# its life starting and writing rather than waiting for a frame.
shooter() {
  local t
  while [ ! -e "$E2E_TMP/stop" ]; do
    t=${EPOCHREALTIME//[.,]/}
    grim -t ppm "$E2E_TMP/s$t-$1.ppm" 2>>"$E2E_LOG"
  done
  # Pictures past that point: whatever the compositor shows once the saver has gone.
  for _ in 1 2; do t=${EPOCHREALTIME//[.,]/}; grim -t ppm "$E2E_TMP/s$t-$1.ppm" 2>>"$E2E_LOG"; done
}
shots=()
for loop in 1 2 3 4; do shooter "$loop" & shots+=($!); done
touch "$gate"
# Until the lock covers both outputs: whatever came between the saver and the lock has
# been shown by then.
wait_for has_lock || fail "the recipe's locker never started"
if ! wait_for lock_shows; then
  touch "$E2E_TMP/stop"
  wait "${shots[@]}"
  fail "the lock never covered both outputs: they show $(kind "$E2E_TMP/now.png")"
  check "the saver is gone once the locker runs" no_saver
  end_namespace
  exit 1
fi
touch "$E2E_TMP/stop"
wait "${shots[@]}"

# In the order they were asked for (the glob sorts the fixed-width times); kinds that
# follow one another are named once.
sequence=() last="" n=0 desktops=0
for file in "$E2E_TMP"/s*.ppm; do
  [ -s "$file" ] || continue
  n=$((n + 1))
  convert "$file" -alpha off "$E2E_TMP/shot.png" 2>>"$E2E_LOG"
  k=$(kind "$E2E_TMP/shot.png")
  [[ $k == *desktop* ]] && desktops=$((desktops + 1))
  [ "$k" == "$last" ] || sequence+=("$k from picture $n")
  last=$k
done
echo "what the outputs showed, in $n pictures: ${sequence[*]/%/;}"
expect_eq "pictures that show the desktop" 0 "$desktops"
check "the saver shows in the first picture" test "${sequence[0]:-}" == "saver|saver from picture 1"
check "the lock shows in the last" test "$last" == "lock|lock"
check "the saver is gone once the lock shows" wait_for no_saver

# The order, from the clients' own protocol logs (one clock for all): the locker had
# attached a buffer to a surface on each output before the saver's last message. A
# desktop shown between the two lasts a frame or so, and the pictures above catch it
# only when a grim was waiting for that frame; this holds whichever frames they caught.
# libwayland stamps each message "[%7u.%03u]": milliseconds of the real-time clock in 32
# bits, so a stamp below a million is padded with blanks after the bracket, and the
# count wraps every 49.7 days (4294967.296 s): the order is the sign of the difference
# taken modulo that.
stamp='match($0, /^\[ *[0-9]+\.[0-9]+\]/) { t = substr($0, 2, RLENGTH - 2) + 0 }'
lock_drawn=$(awk "$stamp"'
  /-> wl_surface@[0-9]+\.attach/ {
    split($0, p, "wl_surface@"); id = p[2] + 0
    if (!(id in seen)) { seen[id] = 1; if (++n == 2) { printf "%.3f", t; exit } } }' "$E2E_LOG")
saver_end=$(grep "^\[" "$E2E_TMP/saver.log" 2>/dev/null | tail -n 1 | awk "$stamp"' END { if (t != "") printf "%.3f", t }')
echo "the lock's buffers on both outputs at ${lock_drawn:-never}, the saver's last message at ${saver_end:-never} (ms)"
check "the lock drew on both outputs before the saver ended" \
  awk -v l="${lock_drawn:-}" -v s="${saver_end:-}" 'BEGIN {
    if (l == "" || s == "") exit 1
    d = s - l; wrap = 4294967.296
    if (d > wrap / 2) d -= wrap; else if (d < -wrap / 2) d += wrap
    exit !(d > 0) }'

end_namespace
