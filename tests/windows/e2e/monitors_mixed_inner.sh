#!/usr/bin/env bash
# monitors_mixed_inner.sh REPORT_DIR, inside a session with a monitor of 800 x 600 and
# one of 1280 x 720 right of it (monitors.sh), at any display scale: each sphere centred
# on its own monitor with its own aspect, in device pixels, and black below the smaller
# one, where no monitor shows.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/spheres.sh"
report_nested_session "$1"

expect_eq "the monitors Wine sees" "monitor=0,0,800,600 monitor=800,0,2080,720 virtual=0,0,2080,720" \
  "$(probe monitors | paste -sd' ')"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
set_monitors absent
xdotool mousemove 400 200
if start_full_screen mixed /s; then
  expect_eq "the window covers the virtual screen" "0,0,2080,720" "$(field "$saver" rect)"
  if wait_spheres "$E2E_TMP/mixed" 800x600+0+0 400 300 1280x720+800+0 1440 360; then
    small=$(sed -n 1p <<<"$SPHERES") large=$(sed -n 2p <<<"$SPHERES")
    pass "a sphere centred on each monitor ($(field "$small" centre) and $(field "$large" centre))"
    check "the small monitor's sphere is whole" whole "$small" 0 0 800 600
    check "the large monitor's sphere is whole" whole "$large" 800 0 1280 720
    # Each sphere spans the same share of its monitor's height.
    IFS=, read -r _ top_s _ bottom_s <<<"$(field "$small" box)"
    IFS=, read -r _ top_l _ bottom_l <<<"$(field "$large" box)"
    check "the spheres' heights in proportion to their monitors' ($((bottom_s - top_s)) of 600, $((bottom_l - top_l)) of 720)" \
      test $(((bottom_s - top_s) * 720 - (bottom_l - top_l) * 600)) -le 3600 -a \
      $(((bottom_l - top_l) * 600 - (bottom_s - top_s) * 720)) -le 3600
    measure "$E2E_TMP/mixed" 800x120+0+600
    expect_eq "black below the small monitor" "region=800x120+0+600 lit=0" "$SPHERES"
  else
    fail "no spheres centred at 400,300 and 1440,360; last seen: $(paste -sd' ' <<<"$SPHERES")"
  fi
  key_ends_saver mixed "a key press" a
fi
