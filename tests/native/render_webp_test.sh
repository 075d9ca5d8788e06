#!/usr/bin/env bash
# tools/render-webp: the animated WebP it writes has the size, frame count and frame
# times asked for, read back with webpmux; bad sizes and unwritable paths are refused
# with exit code 2 and a message naming the fault; no failure leaves a file behind or
# replaces an older one.
# usage: render_webp_test.sh RENDER_WEBP QUILLOMARENT_RENDER
set -u
tool=$1
render=$2
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-webp-test.XXXXXX")
E2E_LOG=/dev/null
. "$(dirname "$0")/../support/e2e_common.sh"
dir=$E2E_TMP
trap 'end_script "the tools tested" echo "$tool drawing with $render"' EXIT
webp() { "$tool" --render "$render" "$@"; }

# Written: WIDTH HEIGHT FRAMES STEP, then the total play time in ms (FRAMES x STEP / 60 s).
for row in "48 30 6 2 200" "33 17 3 1 50" "20 12 2 60 2000"; do
  read -r w h n k total <<<"$row"
  file="$dir/w$w.webp"
  webp --out "$file" --width "$w" --height "$h" --frames "$n" --step "$k" --quality 50
  rc=$?
  [ $rc -eq 0 ] || { fail "$row: exit $rc"; continue; }
  info=$(webpmux -info "$file") || { fail "$row: webpmux cannot read the file"; continue; }
  grep -qx "Canvas size: $w x $h" <<<"$info" || fail "$row: size: $(grep Canvas <<<"$info")"
  grep -q "^Features present: animation" <<<"$info" || fail "$row: not animated"
  grep -qx "Number of frames: $n" <<<"$info" || fail "$row: $(grep 'Number of frames' <<<"$info")"
  # frame lines: No.: width height alpha x y duration dispose blend size compression
  frames=$(awk '$1 ~ /^[0-9]+:$/' <<<"$info")
  played=$(awk '{ t += $7 } END { print t }' <<<"$frames")
  [ "$played" = "$total" ] || fail "$row: plays $played ms, not $total"
  lossless=$(awk '$11 != "lossy"' <<<"$frames")
  [ -z "$lossless" ] || fail "$row: frames not lossy: $lossless"
done
rm -f "$dir"/*.webp

# Refused: exit 2, a message naming the fault, no file at the destination, no leftovers.
mkdir "$dir/out" "$dir/folder.webp"
touch "$dir/plain"
echo "older picture" >"$dir/out/kept.webp"
for row in "--width 0|out/new.webp|--width" "--height 8193|out/new.webp|--height" \
  "--width 12x|out/new.webp|--width" "--height -4|out/kept.webp|--height" \
  "--frames 1|out/kept.webp|--frames" \
  "--width 16|missing/new.webp|cannot write" "--width 16|plain/new.webp|cannot write" \
  "--width 16|folder.webp|cannot write"; do
  IFS='|' read -r flags target says <<<"$row"
  # shellcheck disable=SC2086  # the flags are split on purpose
  err=$(webp $flags --height 9 --frames 2 --out "$dir/$target" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq 2 ] || fail "$row: exit $rc, not 2"
  grep -q "^render-webp: .*$says" <<<"$err" || fail "$row: message: $(head -n1 <<<"$err")"
done
# Failures after the checks exit 1 and leave nothing either: the drawing fails (false),
# or it claims success without a frame, so the encoder fails (true).
for stub in /bin/false /bin/true; do
  webp --out "$dir/out/kept.webp" --frames 2 --render "$stub" 2>/dev/null
  rc=$?
  [ $rc -eq 1 ] || fail "drawn by $stub: exit $rc, not 1"
  [ "$(cat "$dir/out/kept.webp")" = "older picture" ] || fail "drawn by $stub: the older picture was replaced"
done
left=$(cd "$dir" && find out folder.webp plain -mindepth 1 | grep -vx 'out/kept.webp')
[ -z "$left" ] || fail "left behind: $left"
