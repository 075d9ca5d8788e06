#!/usr/bin/env bash
# Windows larger than the GL driver's largest viewport (GL_MAX_VIEWPORT_DIMS): the hack
# draws the largest viewport allowed, centred, with the rest of the window black; and a
# window resized to 32767 x 32767, the largest X allows, neither kills it nor stops it
# drawing. The screen is one viewport plus 1000 rows tall, so the first window overhangs
# the viewport by 500 rows at the top and at the bottom. Such screens are taller than the
# image tools take, so the test window reads the screen's middle column itself.
. "$(dirname "$0")/lib.sh"
start_x -screen 0 320x240x24
max=$("$QUILLO_WINDOW" --max-viewport) || { fail "no GL_MAX_VIEWPORT_DIMS from the driver"; exit 1; }
read -r max_w max_h <<<"$max"
w=1000 h=$((max_h + 1000))
start_x -screen 0 "${w}x${h}x24"
pass "the driver's largest viewport: $max_w x $max_h; the screen: $w x $h"

# sphere_centred: the lit rows of the screen's middle column span a sphere as tall as the
# 45-degree view makes it across the viewport's shorter side (0.853 of it: the window's
# width in the tall first window, max_h in the square one), centred on the screen's
# middle row, which the unbounded viewport at the window's origin would miss.
want=$((w * 853 / 1000))
sphere_centred() {
  local word first last
  read -r word first last <<<"$(tell_window "column $((w / 2))")"
  echo "rows ${first:-?} to ${last:-?} lit; a sphere $want tall centred on row $((h / 2)) wanted" >"$E2E_TMP/why"
  [[ "$first$last" =~ ^[0-9]+$ ]] || return 1
  local tall=$((last - first + 1)) middle=$(((first + last) / 2))
  (( tall > want - want / 25 && tall < want + want / 25 && middle > h / 2 - 4 && middle < h / 2 + 4 ))
}
black_column() { [ "$(tell_window "column $((w / 2))")" == "column none" ]; }

open_window "$w" "$h"
# A frame every 2 s: each of the huge window's frames is a quarter of a billion pixels.
hack_ended huge --window-id "$WIN_ID" --delay 2000000
if wait_for sphere_centred; then
  pass "a ${w}x$h window: the largest viewport, centred, nothing lit outside it ($(cut -d';' -f1 "$E2E_TMP/why"))"
else
  fail "a ${w}x$h window: $(cat "$E2E_TMP/why")"
fi

# Grown to 32767 x 32767 the screen shows a corner of the window, black; moved so that
# the window's middle is the screen's, the sphere drawn there shows again.
expect_eq "the window grows to the largest size X allows" "resized 32767 32767" "$(tell_window 'resize 32767 32767')"
check "a corner of the 32767x32767 window is black" wait_for black_column
x=$(( -(32767 - w) / 2 )) y=$(( -(32767 - h) / 2 ))
want=$((max_h * 853 / 1000))
expect_eq "the window's middle moves onto the screen's" "moved $x $y" "$(tell_window "move $x $y")"
if wait_for sphere_centred; then
  pass "a 32767x32767 window: the largest viewport, centred ($(cut -d';' -f1 "$E2E_TMP/why"))"
else
  fail "a 32767x32767 window: $(cat "$E2E_TMP/why")"
fi
check "the hack still runs" running huge
kill -TERM "$(cat "$E2E_TMP/huge.hack")"
expect_eq "SIGTERM ends it" "signal 15" "$(hack_end huge)"
expect_eq "nothing on stderr" "" "$(cat "$E2E_TMP/huge.err")"
close_window
