#!/usr/bin/env bash
# quillomarent-scene's state on a standard output that does not take it all: a full
# device and a closed descriptor each exit 1 with one line naming the reason, as
# --help does; a whole write exits 0.
# usage: scene_output_test.sh QUILLOMARENT_SCENE
set -u
scene=$1
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-scene-out.XXXXXX")
E2E_LOG=/dev/null
. "$(dirname "$0")/../support/e2e_common.sh"
trap 'ended_with $?; end_script "the tool tested" echo "$scene"' EXIT

"$scene" --frames 3 >"$E2E_TMP/state.txt" 2>"$E2E_TMP/err"
expect_eq "a whole write: exit code, stderr" "0|" "$?|$(cat "$E2E_TMP/err")"
check "a whole write: the state ends with the last fork's last vertex" grep -q '^fork [0-9]* vertex [0-9]* ' \
  <(tail -n 1 "$E2E_TMP/state.txt")
for row in "/dev/full|No space left on device" "closed|Bad file descriptor"; do
  IFS='|' read -r out reason <<<"$row"
  if [ "$out" == closed ]; then
    "$scene" --frames 3 >&- 2>"$E2E_TMP/err"
  else
    "$scene" --frames 3 >"$out" 2>"$E2E_TMP/err"
  fi
  expect_eq "standard output $out: exit code, stderr" \
    "1|quillomarent-scene: cannot write to standard output: $reason" "$?|$(cat "$E2E_TMP/err")"
done
