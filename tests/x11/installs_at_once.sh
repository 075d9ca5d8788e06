#!/usr/bin/env bash
# Installs of one build tree that run at once, as a test's cmake --install beside a
# package's cpack in a parallel test run: each ends well and installs the files that
# name the program under its own prefix (the MATE theme's Exec= and the watcher unit's
# ExecStart=, which are made during the install), never under the other's. The files
# made at install time once shared one path in the build tree: 7 of 40 such installs
# failed or took the other's prefix.
. "$(dirname "$0")/lib.sh"
pairs=20
# own_prefix DIR: the install into DIR ended well and its two made files name DIR.
own_prefix() {
  grep -qx "ExecStart=$1/bin/quillomarent.*" "$1/lib/systemd/user/quillomarent.service" 2>/dev/null &&
    grep -qx "Exec=$1/libexec/xscreensaver/quillomarent --root" \
      "$1/share/applications/screensavers/quillomarent.desktop" 2>/dev/null
}
wrong=()
for pair in $(seq "$pairs"); do
  "$CMAKE_COMMAND" --install "$QUILLO_BUILD" --prefix "$E2E_TMP/a$pair" >"$E2E_TMP/a$pair.log" 2>&1 &
  first=$!
  "$CMAKE_COMMAND" --install "$QUILLO_BUILD" --prefix "$E2E_TMP/b$pair" >"$E2E_TMP/b$pair.log" 2>&1 &
  second=$!
  wait "$first" || wrong+=("a$pair: $(grep -m1 -i error "$E2E_TMP/a$pair.log")")
  wait "$second" || wrong+=("b$pair: $(grep -m1 -i error "$E2E_TMP/b$pair.log")")
  for side in a b; do own_prefix "$E2E_TMP/$side$pair" || wrong+=("$side$pair: its own prefix not named"); done
done
expect_eq "installs of $((2 * pairs)), two at a time, that failed or named another prefix" "" \
  "$(printf '%s\n' "${wrong[@]}" | sort -u | head -n 5)"
