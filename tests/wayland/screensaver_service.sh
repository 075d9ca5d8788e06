#!/usr/bin/env bash
# The watcher's org.freedesktop.ScreenSaver service on a private session bus, driven by
# python clients, each a connection of its own: an inhibit holds until its maker's
# UnInhibit or its maker leaves the bus; another client's UnInhibit of it is refused;
# cookies are never 0 and differ; GetActive and ActiveChanged follow the saver on both
# object paths; SimulateUserActivity reaches the watcher. A name another program owns is
# left to it: not taken, not queued for. Other programs coming and going on the bus never
# wake the watcher. The lock state without logind is "unknown",
# told once. The bus's end ends the module's dispatch.
set -u
[ -x "${QUILLO_BUS_PROBE:-}" ] || { echo "QUILLO_BUS_PROBE does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-bus.XXXXXX")
E2E_LOG="$E2E_TMP/stderr.log"
. "$(dirname "$0")/../support/e2e_common.sh"
. "$(dirname "$0")/bus_peers.sh"
trap programs_finish EXIT
client="/usr/bin/python3 $(dirname "$0")/screensaver_client.py"
NAME=org.freedesktop.ScreenSaver LONG=/org/freedesktop/ScreenSaver SHORT=/ScreenSaver
owner_of() { dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
               org.freedesktop.DBus.GetNameOwner string:"$1" 2>/dev/null | tr -d ' '; }

private_bus served
peer_open watcher "$QUILLO_BUS_PROBE"
expect_eq "the module opens the session bus" ready "$REPLY"
peer watcher own
expect_eq "nobody owns the name: the watcher serves it" "own ours" "$REPLY"
# Other programs coming and going on the bus do not wake the watcher: it asks only for the
# NameOwnerChanged of the names it follows. Its voluntary context switches are its waits
# that ended.
wakes() { awk '$1 == "voluntary_ctxt_switches:" {print $2}' "/proc/${PEER_PID[watcher]}/status"; }
unrelated() {
  local i
  for ((i = 0; i < 50; i++)); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId \
      >/dev/null || fail "dbus-send failed"
  done
}
before=$(wakes)
unrelated
expect_eq "50 other programs came and went: the watcher's wake-ups" 0 "$(($(wakes) - before))"
# What the signal says, from a monitor started before anything changes.
dbus-monitor --session "type='signal',interface='$NAME',member='ActiveChanged'" >"$E2E_TMP/monitor.out" 2>>"$E2E_LOG" &
on_exit "kill $! 2>/dev/null"
wait_for grep -q NameAcquired "$E2E_TMP/monitor.out" || fail "dbus-monitor did not start"

peer_open a $client
peer_open b $client
for path in $LONG $SHORT; do
  peer a "active $path"
  expect_eq "GetActive on $path before the saver shows" 0 "$REPLY"
done
peer watcher "saver 1"
for path in $LONG $SHORT; do
  peer a "active $path"
  expect_eq "GetActive on $path while it shows" 1 "$REPLY"
done
check "ActiveChanged true sent on both paths" wait_for bash -c \
  "[ \$(grep -A1 -E 'path=($LONG|$SHORT);' '$E2E_TMP/monitor.out' | grep -c 'boolean true') == 2 ]"
peer watcher "saver 0"
check "ActiveChanged false sent on both paths" wait_for bash -c \
  "[ \$(grep -A1 -E 'path=($LONG|$SHORT);' '$E2E_TMP/monitor.out' | grep -c 'boolean false') == 2 ]"

peer a "simulate $LONG"
expect_eq "SimulateUserActivity answers" ok "$REPLY"
check "SimulateUserActivity reaches the watcher" peer_event watcher activity

# An inhibit and its release by its maker.
peer a "inhibit $LONG player"
first=$REPLY
check "a cookie is a number above 0: '$first'" test "$first" -gt 0 2>/dev/null
check "Inhibit tells the watcher it holds" peer_event watcher "inhibit 1"
peer watcher held
expect_eq "held after Inhibit" "held 1" "$REPLY"
before=$(wakes)
unrelated
expect_eq "with an inhibit held, 50 other programs came and went: the watcher's wake-ups" 0 "$(($(wakes) - before))"
# Another client's UnInhibit with that cookie, and with no one's.
peer b "uninhibit $LONG $first"
expect_eq "another client's cookie is refused" org.freedesktop.DBus.Error.AccessDenied "$REPLY"
peer b "uninhibit $SHORT $first"
expect_eq "and refused on the other path" org.freedesktop.DBus.Error.AccessDenied "$REPLY"
peer b "uninhibit $LONG 0"
expect_eq "cookie 0 is no one's" org.freedesktop.DBus.Error.InvalidArgs "$REPLY"
peer watcher held
expect_eq "still held after the refusals" "held 1" "$REPLY"
check "no release was told" peer_no_event watcher "inhibit 0"
peer a "uninhibit $LONG $first"
expect_eq "its maker's UnInhibit" ok "$REPLY"
check "UnInhibit tells the watcher it is released" peer_event watcher "inhibit 0"
peer watcher held
expect_eq "released after UnInhibit" "held 0" "$REPLY"
peer a "uninhibit $LONG $first"
expect_eq "a cookie is used up" org.freedesktop.DBus.Error.InvalidArgs "$REPLY"

# Several inhibits, on both paths, by two clients; one client leaving the bus ends only
# its own.
peer a "inhibit $LONG player"
a1=$REPLY
peer a "inhibit $SHORT browser"
a2=$REPLY
peer b "inhibit $SHORT other"
b1=$REPLY
check "each cookie differs: $first $a1 $a2 $b1" test "$(printf '%s\n' "$first" "$a1" "$a2" "$b1" | sort -u | wc -l)" == 4
check "held again" peer_event watcher "inhibit 1"
peer a "uninhibit $SHORT $a2"
peer b "uninhibit $LONG $b1"
expect_eq "UnInhibit on the other path than Inhibit's" ok "$REPLY"
peer watcher held
expect_eq "one inhibit left of three" "held 1" "$REPLY"
peer_end a
check "a client leaving the bus releases its inhibits" peer_event watcher "inhibit 0"
peer watcher held
expect_eq "released after a client left" "held 0" "$REPLY"
peer b "inhibit $LONG other"
peer_open c $client
peer c "inhibit $LONG third"
check "held by b and c" peer_event watcher "inhibit 1"
peer_end c
peer watcher held
expect_eq "b's inhibit holds after c left" "held 1" "$REPLY"
check "c's leaving released nothing of b's" peer_no_event watcher "inhibit 0"
peer_end b
check "and b leaving releases it" peer_event watcher "inhibit 0"

# Without logind: one answer, and the module keeps serving.
peer watcher lock
case $REPLY in
  "lock unknown: "*) pass "no system bus: $REPLY" ;;
  *) fail "no system bus: '$REPLY'" ;;
esac
# A system bus without logind on it.
sysbus="$E2E_TMP/system.sock"
dbus-daemon --session --nofork --address="unix:path=$sysbus" 2>>"$E2E_LOG" &
on_exit "kill $! 2>/dev/null"
wait_for test -S "$sysbus" || fail "the stand-in system bus did not start"
peer_open nologind env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$sysbus" "$QUILLO_BUS_PROBE"
peer nologind lock
case $REPLY in
  "lock unknown: "*login*) pass "a system bus without logind: $REPLY" ;;
  *) fail "a system bus without logind: '$REPLY'" ;;
esac
peer nologind held
expect_eq "the module answers after that" "held 0" "$REPLY"
peer_end nologind

# The bus gone: the module's dispatch says so.
kill "$BUS_PID"
expect_eq "the bus gone: the probe's line" gone "$(peer_line watcher; echo "$REPLY")"
peer_exit watcher
expect_eq "and its exit code" 1 "$REPLY"

# A name another program owns.
private_bus elsewhere
peer_open owner $client
owner=${REPLY#ready }
peer owner own
expect_eq "another program takes the name first" owned "$REPLY"
peer_open second "$QUILLO_BUS_PROBE"
peer second own
expect_eq "the watcher leaves it" "own elsewhere" "$REPLY"
expect_eq "its owner keeps it" "$owner" "$(owner_of $NAME)"
peer_end owner
# Had the watcher queued for the name, it would own it now.
wait_for bash -c "! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:$NAME | grep -q 'boolean true'"
expect_eq "the owner gone, nobody owns it: the watcher never queued" "" "$(owner_of $NAME)"
peer second held
expect_eq "nothing held on our side" "held 0" "$REPLY"
peer_end second
