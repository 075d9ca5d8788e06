#!/usr/bin/env bash
# A whole sphere on every monitor. On this session's one monitor the saver draws what it
# always drew, whatever "Monitors" says; a nested session with two monitors side by side
# (Xephyr with Xinerama inside an Xvfb) runs monitors_inner.sh, and one with monitors of
# two sizes monitors_mixed_inner.sh, at 100 % and at 150 % display scale.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/spheres.sh"

read -r screen_w screen_h <<<"$(probe screen)"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
# One sphere in the middle of the screen, with "Monitors" absent and 0: the same disc.
for value in absent 0; do
  set_monitors "$value"
  xdotool mousemove $((screen_w / 3)) $((screen_h / 3))
  start_full_screen "one_$value" /s || continue
  if wait_spheres "$E2E_TMP/one_$value" "${screen_w}x$screen_h+0+0" $((screen_w / 2)) $((screen_h / 2)); then
    pass "one monitor, Monitors $value: one sphere in the middle ($(field "$SPHERES" centre))"
  else
    fail "one monitor, Monitors $value: no sphere centred at $((screen_w / 2)),$((screen_h / 2)); last seen: $SPHERES"
  fi
  printf -v "box_$value" '%s' "$(field "$SPHERES" box)"
  key_ends_saver "one_$value" "one monitor, Monitors $value: a key press" a
done
expect_eq "one monitor: the sphere's extent with Monitors absent as with 0" "$box_0" "$box_absent"

nested_session two "$(dirname "$0")/monitors_inner.sh" QUILLO_SCREEN=2600x800x24 \
  QUILLO_MONITORS="1280x720+0+0 1280x720+1280+0"
# Monitors of two sizes: Xephyr lays its screens out left to right.
nested_session mixed "$(dirname "$0")/monitors_mixed_inner.sh" QUILLO_SCREEN=2600x800x24 \
  QUILLO_MONITORS="800x600+0+0 1280x720+800+0"
# The same at 150 % display scale: the saver is aware of each monitor's scale, so the
# monitors and its viewports are in device pixels, and nothing moves.
nested_session mixed_150 "$(dirname "$0")/monitors_mixed_inner.sh" QUILLO_SCREEN=2600x800x24 \
  QUILLO_MONITORS="800x600+0+0 1280x720+800+0" QUILLO_LOGPIXELS=144
