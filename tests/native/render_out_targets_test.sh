#!/usr/bin/env bash
# quillomarent-render --out onto what is not a plain file of its own, each opened by the
# kernel under its rules: /dev/stdout into a pipe gives the same PNG as --out FILE,
# /dev/null takes the picture and stays the null device, a log that standard output
# appends to keeps what it held, another user's read-only file is refused and another
# user's link is followed only where the kernel follows it, written in place. A private
# file keeps its mode, a 254-byte name is written, and an output that cannot be written
# is refused before the first frame, its name's control characters escaped. As root the
# tool runs as nobody, as a normal user would (and so that a fault could never replace
# the machine's /dev/stdout or /dev/null).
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

# A log that standard output appends to gets the picture after what it held.
printf 'before\n' >"$E2E_TMP/log.txt"
chmod 666 "$E2E_TMP/log.txt"
draw '"$@" --out /dev/stdout >>'"$E2E_TMP/log.txt"' 2>'"$E2E_TMP/log.err"
expect_eq "--out /dev/stdout >> log: exit code, then stderr" "0|" "$?|$(cat "$E2E_TMP/log.err")"
check "the log keeps its line and the PNG follows it" \
  cmp "$E2E_TMP/log.txt" <(printf 'before\n'; cat "$E2E_TMP/file.png")

# A private file stays private.
"${as_user[@]}" bash -c 'umask 077; echo older >"$1"' bash "$E2E_TMP/private.png"
draw '"$@" --out '"$E2E_TMP/private.png"' 2>'"$E2E_TMP/private.err"
expect_eq "a 600 file: exit code, then its mode afterwards" "0 600" "$? $(stat -c %a "$E2E_TMP/private.png")"
check "a 600 file gets the picture" cmp "$E2E_TMP/file.png" "$E2E_TMP/private.png"

# The longest name a folder takes, 254 bytes here: no suffix is added to it.
long="$E2E_TMP/$(printf 'n%.0s' {1..250}).png"
draw '"$@" --out '"$long"' 2>'"$E2E_TMP/long.err"
expect_eq "a 254-byte name: exit code, then stderr" "0|" "$?|$(cat "$E2E_TMP/long.err")"
check "a 254-byte name gets the picture" cmp "$E2E_TMP/file.png" "$long"
rm -f "$long"

# An output that cannot be written is refused before the first frame: no frame's
# progress line comes before the refusal.
draw '"$@" --frames 600 --out /nonexistent-quillo/x.webp 2>'"$E2E_TMP/early.err"
expect_eq "600 frames to a missing folder: exit code, then everything on stderr" \
  "1|quillomarent-render: cannot write /nonexistent-quillo/x.webp: No such file or directory" \
  "$?|$(cat "$E2E_TMP/early.err")"
draw '"$@" --out /nonexistent-quillo/'$'\e''[31mx.png 2>'"$E2E_TMP/escaped.err"
expect_eq "a name with an escape sequence: exit code, then stderr" \
  '1|quillomarent-render: cannot write /nonexistent-quillo/\x1b[31mx.png: No such file or directory' \
  "$?|$(cat "$E2E_TMP/escaped.err")"

# Another user's files and links, which only root can set up: the tool runs as nobody.
if [ ${#as_user[@]} -eq 0 ]; then
  echo "skipped: another user's file and link need root to be made"
  exit
fi
# A read-only file of another user (root) in a folder of ours.
mkdir "$E2E_TMP/ours"
chown nobody "$E2E_TMP/ours"
echo "theirs" >"$E2E_TMP/ours/theirs.png"
draw '"$@" --out '"$E2E_TMP/ours/theirs.png"' 2>'"$E2E_TMP/theirs.err"
expect_eq "another user's read-only file in our folder: exit code, then stderr" \
  "1|quillomarent-render: cannot write $E2E_TMP/ours/theirs.png: Permission denied" "$?|$(cat "$E2E_TMP/theirs.err")"
expect_eq "another user's file is untouched" "theirs root" \
  "$(cat "$E2E_TMP/ours/theirs.png") $(stat -c %U "$E2E_TMP/ours/theirs.png")"
expect_eq "nothing left in our folder" "theirs.png" "$(ls -A "$E2E_TMP/ours")"

# Another user's (daemon's) link in a shared sticky folder to our notes. The kernel
# decides whether we follow it (fs.protected_symlinks); the tool does as the kernel does
# for a shell's redirection, and writes into the notes in place where it may.
mkdir -m 1777 "$E2E_TMP/shared"
mkdir "$E2E_TMP/docs"
echo "my notes" >"$E2E_TMP/docs/notes.txt"
chown -R nobody "$E2E_TMP/docs"
ln -s "$E2E_TMP/docs/notes.txt" "$E2E_TMP/shared/picture.png"
chown -h daemon "$E2E_TMP/shared/picture.png"
inode=$(stat -c %i "$E2E_TMP/docs/notes.txt")
if "${as_user[@]}" bash -c 'exec 3>>"$1"' bash "$E2E_TMP/shared/picture.png" 2>/dev/null; then
  draw '"$@" --out '"$E2E_TMP/shared/picture.png"' 2>'"$E2E_TMP/shared.err"
  expect_eq "a link the kernel follows (fs.protected_symlinks $(cat /proc/sys/fs/protected_symlinks)): exit code, then stderr" \
    "0|" "$?|$(cat "$E2E_TMP/shared.err")"
  expect_eq "the notes are written in place, still ours, not replaced by a new file" "$inode nobody" \
    "$(stat -c '%i %U' "$E2E_TMP/docs/notes.txt")"
else
  draw '"$@" --out '"$E2E_TMP/shared/picture.png"' 2>'"$E2E_TMP/shared.err"
  expect_eq "a link the kernel refuses to follow (fs.protected_symlinks): exit code, then stderr" \
    "1|quillomarent-render: cannot write $E2E_TMP/shared/picture.png: Permission denied" \
    "$?|$(cat "$E2E_TMP/shared.err")"
  expect_eq "the notes are untouched" "my notes $inode" \
    "$(cat "$E2E_TMP/docs/notes.txt") $(stat -c %i "$E2E_TMP/docs/notes.txt")"
fi
expect_eq "the link stays another user's link" "symbolic link daemon" \
  "$(stat -c '%F %U' "$E2E_TMP/shared/picture.png")"
expect_eq "nothing left beside the link or the notes" "picture.png|notes.txt" \
  "$(ls -A "$E2E_TMP/shared")|$(ls -A "$E2E_TMP/docs")"
