#!/usr/bin/env bash
# quillomarent-render --out FILE.webp: the animated WebP it writes has the size, frame
# count and frame times asked for, read back with webpmux; what it cannot write exits
# with 1 and a message naming the file and the reason; flags that make no WebP are
# refused with 2. No failure leaves a file behind or replaces an older one.
# usage: render_webp_test.sh QUILLOMARENT_RENDER
. "$(dirname "$0")/render_tool_lib.sh" "$1" webp-test
dir=$E2E_TMP

# Written: WIDTH HEIGHT PICTURES EVERY, then the total play time in ms (PICTURES x EVERY / 60 s).
for row in "48 30 6 2 200" "33 17 3 1 50" "20 12 2 60 2000"; do
  read -r w h n k total <<<"$row"
  file="$dir/w$w.webp"
  "$render" --out "$file" --width "$w" --height "$h" --frames $((n * k)) --every "$k" --quality 50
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
pass "the written pictures were checked"
rm -f "$dir"/*.webp

# Refused before drawing: exit 2 with one line naming the fault and pointing to --help.
mkdir "$dir/out"
echo "older picture" >"$dir/out/kept.webp"
for row in "--quality 101|--quality" "--quality 50 --out $dir/out/x.png|--quality needs" \
  "--every 3 --frames 5|needs two frames" "--frames 1|needs two frames" "--every 2 --out $dir/out/x.png|--every needs" \
  "--frames 2147483647|at most 2147483647 ms"; do
  IFS='|' read -r flags says <<<"$row"
  # shellcheck disable=SC2086  # the flags are split on purpose
  err=$("$render" --width 16 --height 9 --out "$dir/out/kept.webp" $flags 2>&1 >/dev/null)
  rc=$?
  expect_eq "$flags: exit code" 2 "$rc"
  grep -q "^quillomarent-render: .*$says" <<<"$err" || fail "$flags: message: $(head -n1 <<<"$err")"
  [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "; see --help$" <<<"$err" || fail "$flags: not one line pointing to --help"
done

# Cannot be written: exit 1, one line naming the file and the system's reason.
mkdir "$dir/folder.webp"
touch "$dir/plain"
for row in "missing/new.webp|No such file or directory" "plain/new.webp|Not a directory" \
  "folder.webp|Is a directory"; do
  IFS='|' read -r target reason <<<"$row"
  err=$("$render" --width 16 --height 9 --frames 2 --out "$dir/$target" 2>&1 >/dev/null)
  rc=$?
  expect_eq "$target: exit code" 1 "$rc"
  expect_eq "$target: message" "quillomarent-render: cannot write $dir/$target: $reason" "$err"
done
expect_eq "the older picture is untouched" "older picture" "$(cat "$dir/out/kept.webp")"
left=$(cd "$dir" && find out folder.webp plain -mindepth 1 | grep -vx 'out/kept.webp')
expect_eq "nothing left behind" "" "$left"
