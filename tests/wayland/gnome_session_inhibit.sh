#!/usr/bin/env bash
# GNOME's session manager as the watcher's D-Bus module follows it: the real
# gnome-session 43 (its built-in session management, a session of no components, on a
# private session bus and a private system bus that has no logind), with inhibits made by
# GNOME's own gnome-session-inhibit. An idle inhibit holds from its InhibitorAdded until
# its maker goes; a suspend inhibit is not an idle one; gnome-session coming after the
# module, and going while an inhibit holds, are both followed; a module opened while an
# inhibit holds starts held.
set -u
[ -x "${QUILLO_BUS_PROBE:-}" ] || { echo "QUILLO_BUS_PROBE does not name a program" >&2; exit 1; }
session=/usr/libexec/gnome-session-binary
[ -x "$session" ] && command -v gnome-session-inhibit >/dev/null ||
  { echo "gnome-session-bin is not installed (tools/install-deps installs it)"; exit 1; }
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-gsm.XXXXXX")
E2E_LOG="$E2E_TMP/stderr.log"
. "$(dirname "$0")/../support/e2e_common.sh"
. "$(dirname "$0")/bus_peers.sh"
trap programs_finish EXIT
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$XDG_CONFIG_HOME/gnome-session/sessions" "$E2E_TMP/none"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[GNOME Session]\nName=Quillomarent test\nRequiredComponents=\n' >"$XDG_CONFIG_HOME/gnome-session/sessions/quillo.session"

private_bus session
# gnome-session aborts without a system bus; logind need not be on it.
system="$E2E_TMP/system.sock"
dbus-daemon --session --nofork --address="unix:path=$system" 2>>"$E2E_LOG" &
on_exit "kill $! 2>/dev/null"
wait_for test -S "$system" || { fail "the private system bus did not start"; exit 1; }
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$system"
manager_up() { busctl --user status org.gnome.SessionManager >/dev/null 2>&1; }
# start_manager: gnome-session, once it owns its name.
start_manager() {
  start manager "$session" --builtin --session=quillo --disable-acceleration-check -a "$E2E_TMP/none"
  wait_for manager_up || { fail "gnome-session did not come on the bus: $(tail -n 3 "$E2E_LOG")"; exit 1; }
}
# inhibitor NAME WHAT: gnome-session-inhibit holding WHAT (idle, suspend) until ended, once
# gnome-session lists it.
inhibitor() {
  start "$1" gnome-session-inhibit --app-id "quillo-$1" --reason test --inhibit "$2" --inhibit-only
  wait_for bash -c "gnome-session-inhibit --list 2>/dev/null | grep -q 'quillo-$1'" ||
    fail "gnome-session does not list the $2 inhibit of $1"
}
end() { kill -TERM "$(cat "$E2E_TMP/$1.pid")"; wait_exit "$1" >/dev/null; }

peer_open watcher "$QUILLO_BUS_PROBE"
expect_eq "the module opens the bus before gnome-session is there" ready "$REPLY"
start_manager
peer watcher held
expect_eq "gnome-session there, nothing inhibited" "held 0" "$REPLY"
inhibitor video idle
check "an idle inhibit holds" peer_event watcher "inhibit 1"
end video
check "its maker gone, it is released" peer_event watcher "inhibit 0"

# A suspend inhibit alone: had the module counted it, the idle inhibit's end below would
# release nothing.
inhibitor download suspend
inhibitor video idle
check "an idle inhibit beside a suspend inhibit holds" peer_event watcher "inhibit 1"
end video
check "the suspend inhibit is no idle inhibit" peer_event watcher "inhibit 0"
end download

inhibitor video idle
check "held again" peer_event watcher "inhibit 1"
peer_open later "$QUILLO_BUS_PROBE"
check "a module opened while it holds starts held" peer_event later "inhibit 1"
peer later held
expect_eq "and says so" "held 1" "$REPLY"
end manager
check "gnome-session gone: nothing holds" peer_event watcher "inhibit 0"
check "for the later module too" peer_event later "inhibit 0"
end video
peer_end later
peer_end watcher
