#!/usr/bin/env bash
# monitors_inner.sh REPORT_DIR, inside a session with two monitors of 1280 x 720 side by
# side (monitors.sh): a whole sphere centred on each, black between them; with
# "Monitors" 0 one sphere centred on the whole width; a key still ends it; the preview
# draws one scene in its window. The two-monitor screenshot is left in REPORT_DIR.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/spheres.sh"
report_nested_session "$1"

expect_eq "the monitors Wine sees" "monitor=0,0,1280,720 monitor=1280,0,2560,720 virtual=0,0,2560,720" \
  "$(probe monitors | paste -sd' ')"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
left_half=1280x720+0+0 right_half=1280x720+1280+0 everything=2560x720+0+0

# --- "Monitors" absent (the default) and 1: a sphere per monitor.
for value in absent 1; do
  set_monitors "$value"
  xdotool mousemove 400 200
  start_full_screen "per_$value" /s || continue
  expect_eq "Monitors $value: the window covers the virtual screen" "0,0,2560,720" "$(field "$saver" rect)"
  if wait_spheres "$E2E_TMP/per_$value" "$left_half" 640 360 "$right_half" 1920 360; then
    pass "Monitors $value: a sphere centred on each monitor ($(field "$(sed -n 1p <<<"$SPHERES")" centre) and $(field "$(sed -n 2p <<<"$SPHERES")" centre))"
    check "Monitors $value: the left sphere is whole" whole "$(sed -n 1p <<<"$SPHERES")" 0 0 1280 720
    check "Monitors $value: the right sphere is whole" whole "$(sed -n 2p <<<"$SPHERES")" 1280 0 1280 720
    measure "$E2E_TMP/per_$value" 400x720+1080+0
    expect_eq "Monitors $value: black between the spheres" "region=400x720+1080+0 lit=0" "$SPHERES"
    # The scene advances once a frame: both monitors show the same state. A few edge
    # pixels round differently at another viewport offset; an advanced scene differs in
    # tens of thousands.
    differ=$("$QUILLO_SPHERES" --differ "$E2E_TMP/per_$value.ppm" "$left_half" "$right_half" | sed -n 's/^differ=//p')
    check "Monitors $value: both monitors show the same frame (${differ:-no count} pixels differ)" \
      test "${differ:-1000}" -lt 1000
  else
    fail "Monitors $value: no spheres centred at 640,360 and 1920,360; last seen: $(paste -sd' ' <<<"$SPHERES")"
  fi
  [ "$value" == absent ] && cp "$E2E_TMP/per_$value.png" "$1/two-monitors.png"
  key_ends_saver "per_$value" "Monitors $value: a key press" a
done

# --- "Monitors" 0: one scene over the whole virtual screen, as before.
set_monitors 0
xdotool mousemove 400 200
if start_full_screen stretched /s; then
  if wait_spheres "$E2E_TMP/stretched" "$everything" 1280 360; then
    pass "Monitors 0: one sphere centred on the whole width ($(field "$SPHERES" centre))"
    IFS=, read -r left _ right _ <<<"$(field "$SPHERES" box)"
    check "Monitors 0: the sphere spans the seam ($left to $right)" test "$left" -lt 1280 -a "$right" -gt 1280
  else
    fail "Monitors 0: no sphere centred at 1280,360; last seen: $SPHERES"
  fi
  key_ends_saver stretched "Monitors 0: a key press" a
fi

# --- The preview, in a window across both monitors: one scene centred in that window.
set_monitors 1
host_w=400 host_h=300
start_host host 1080 200 "$host_w" "$host_h"
if [ -n "$host" ]; then
  start preview windows_run "$QUILLO_SCR" /p "$host"
  # The preview's frames never reach the screen (preview.sh): read them where they are.
  preview_frame() {
    "$QUILLO_XGRAB" "${host_w}x$host_h" "$E2E_TMP/preview.ppm" 2>>"$E2E_WINE_LOG" &&
      SPHERES=$("$QUILLO_SPHERES" "$E2E_TMP/preview.ppm" "${host_w}x$host_h+0+0") &&
      near "$SPHERES" $((host_w / 2)) $((host_h / 2))
  }
  if wait_for preview_frame; then
    pass "the preview across both monitors: one sphere in its middle ($(field "$SPHERES" centre))"
    check "the preview's sphere is whole" whole "$SPHERES" 0 0 "$host_w" "$host_h"
  else
    fail "the preview across both monitors: no sphere centred in it; last seen: ${SPHERES:-no frame}"
  fi
  probe close "$host"
  expect_eq "the preview's host closes" 0 "$(wait_exit host)"
  expect_eq "the preview ends with it, exit code" 0 "$(wait_exit preview)"
else
  fail "the preview's host window did not start"
fi
