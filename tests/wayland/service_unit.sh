#!/usr/bin/env bash
# The watcher's systemd user unit as the build configures it: systemd-analyze verify
# (offline, as a user manager would load it) finds nothing, with its ExecStart pointed at
# the built program and its Documentation at the built manual page; a copy with a
# misspelt key shows that the check speaks up. Its start and restart rules are the
# session's: PartOf, After and WantedBy graphical-session.target, restart on failure, the
# program from the install prefix's bin watching with 300 s, whose flags the program
# takes (the Debian package's, /usr/bin, in tests/x11/deb_package.sh).
# systemd and logind do not run on these machines: `systemctl --user enable --now` and
# a session that starts the unit are not tried here.
. "$(dirname "$0")/lib.sh"
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed (tools/install-deps installs it)"; exit 1; }
unit="$QUILLO_BUILD/host/linux/quillomarent.service"
[ -s "$unit" ] || { fail "no unit at $unit"; exit 1; }

field() { sed -n "s/^$1=//p" "$unit"; }
expect_eq "PartOf" graphical-session.target "$(field PartOf)"
expect_eq "After" graphical-session.target "$(field After)"
expect_eq "WantedBy" graphical-session.target "$(field WantedBy)"
expect_eq "Restart" on-failure "$(field Restart)"
read -r -a command <<<"$(field ExecStart)"
check "ExecStart runs quillomarent from a bin folder: ${command[0]}" grep -qx '/.*/bin/quillomarent' <<<"${command[0]}"
expect_eq "ExecStart's flags" "--idle 300" "${command[*]:1}"
check "the program takes ExecStart's flags" "$QUILLO_HACK" "${command[@]:1}" --help >/dev/null

# A user manager's paths need a runtime folder; the page where man looks for it.
mkdir -m 700 "$E2E_TMP/run"
mkdir -p "$E2E_TMP/man/man6" "$E2E_TMP/units"
cp "$QUILLO_BUILD/host/x11/quillomarent.6" "$E2E_TMP/man/man6/"
verify() {
  (cd "$E2E_TMP/units" && XDG_RUNTIME_DIR="$E2E_TMP/run" MANPATH="$E2E_TMP/man" \
     systemd-analyze verify --user ./quillomarent.service 2>&1)
}
sed "s|^ExecStart=${command[0]} |ExecStart=$QUILLO_HACK |" "$unit" >"$E2E_TMP/units/quillomarent.service"
out=$(verify)
expect_eq "systemd-analyze verify: exit code" 0 "$?"
expect_eq "systemd-analyze verify: what it found" "" "$out"
sed 's/^Restart=/Restrat=/' "$E2E_TMP/units/quillomarent.service" >"$E2E_TMP/units/broken" &&
  mv "$E2E_TMP/units/broken" "$E2E_TMP/units/quillomarent.service"
check "a misspelt key is reported" grep -q "Unknown key 'Restrat'" <<<"$(verify)"
