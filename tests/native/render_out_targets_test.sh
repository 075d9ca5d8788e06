#!/usr/bin/env bash
# quillomarent-render --out onto what is not a regular file: /dev/stdout into a pipe
# gives the same PNG as --out FILE, and /dev/null takes the picture and stays the null
# device. As root the tool runs as nobody, as a normal user would (and so that a fault
# could never replace the machine's /dev/stdout or /dev/null).
# usage: render_out_targets_test.sh QUILLOMARENT_RENDER
. "$(dirname "$0")/render_tool_lib.sh" "$1" special-out
chmod 777 "$E2E_TMP"

as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
# draw ARGS... [| COMMAND]: the tool, in a shell of the user's, so that a pipe is the
# user's own (a pipe root made refuses another user's open of /dev/stdout). Mesa would
# warn on stderr where HOME has no cache folder it may make.
draw() {
  "${as_user[@]}" env MESA_SHADER_CACHE_DISABLE=true bash -c "$1" bash "$render" --width 96 --height 54 --frames 3 --seed 7
}

draw '"$@" --out '"$E2E_TMP/file.png"' 2>'"$E2E_TMP/file.err"
expect_eq "--out FILE: exit code" 0 "$?"
draw '"$@" --out /dev/stdout 2>'"$E2E_TMP/piped.err"' | cat >'"$E2E_TMP/piped.png"'; exit ${PIPESTATUS[0]}'
expect_eq "--out /dev/stdout into a pipe: exit code" 0 "$?"
expect_eq "--out /dev/stdout: nothing on stderr" "" "$(cat "$E2E_TMP/piped.err")"
check "the pipe carries the same PNG as the file" cmp "$E2E_TMP/file.png" "$E2E_TMP/piped.png"
expect_eq "a valid PNG of the size asked" "PNG 96x54" "$(identify -format '%m %wx%h' "$E2E_TMP/piped.png" 2>&1)"

before=$(stat -c '%F %t:%T %i' /dev/null)
draw '"$@" --out /dev/null 2>'"$E2E_TMP/null.err"
expect_eq "--out /dev/null: exit code" 0 "$?"
expect_eq "--out /dev/null: nothing on stderr" "" "$(cat "$E2E_TMP/null.err")"
expect_eq "/dev/null is the same character device afterwards" "$before" "$(stat -c '%F %t:%T %i' /dev/null)"
expect_eq "/dev/stdout is still a link" "symbolic link" "$(stat -c '%F' /dev/stdout)"
expect_eq "nothing left beside the pictures" "file.err file.png null.err piped.err piped.png" "$(ls "$E2E_TMP" | tr '\n' ' ' | sed 's/ $//')"
