#!/usr/bin/env bash
# scaled_inner.sh REPORT_DIR, inside a session at 150 % display scale (scaled.sh): where
# the dialog's colour strip lies (REPORT_DIR/strip), and the full-screen saver over
# every pixel of the screen.
. "$(dirname "$0")/lib.sh"
report_nested_session "$1"

expect_eq "the display scale (dots per inch)" 0x90 "$(reg_value 'HKCU\Control Panel\Desktop' LogPixels)"
dialog_strip "150 %" "$1/strip"

# A grey window over the whole screen: any pixel the saver leaves uncovered shows it.
read -r w h <<<"$(probe screen)"
expect_eq "the screen in device pixels" "$(xdpyinfo | awk '/dimensions:/ {print $2}')" "${w}x$h"
start_host cover 0 0 "$w" "$h"
xdotool mousemove $((w / 3)) $((h / 3))
if start_full_screen saver /s; then
  expect_eq "the saver window covers the screen" "0,0,$w,$h" "$(field "$saver" rect)"
  if wait_drawn "$E2E_TMP/saver.png"; then
    for edge in "${w}x1+0+0" "${w}x1+0+$((h - 1))" "1x$h+0+0" "1x$h+$((w - 1))+0"; do
      expect_eq "black along the screen's edge $edge" "0 0 0" "$(mean_rgb "$E2E_TMP/saver.png" "$edge")"
    done
  else
    fail "no scene on the screen"
  fi
  key_ends_saver saver "a key press" a
fi
probe close "$cover"
expect_eq "the grey window closes" 0 "$(wait_exit cover)"
