#!/usr/bin/env bash
# What the Wayland saver refuses, each with exit code 1 and one line on stderr naming
# the step: bad flags (with the usage), no WAYLAND_DISPLAY, a display nobody serves, and
# a compositor whose clients get no EGL (glvnd finding no EGL vendor, and Mesa's EGL
# finding no driver). Nothing is drawn on the outputs.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

for args in "--bogus" "--coverage nan" "--delay -5" "--frames 0" "stray"; do
  # shellcheck disable=SC2086
  refused "flags '$args'" "^quillomarent: .*; usage: quillomarent .*--wayland" "$QUILLO_HACK" --wayland $args
done
refused "no WAYLAND_DISPLAY" "^quillomarent: WAYLAND_DISPLAY is not set: no Wayland compositor to run on$" \
  env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$QUILLO_HACK" --wayland
refused "an empty WAYLAND_DISPLAY" "^quillomarent: WAYLAND_DISPLAY is not set" \
  env WAYLAND_DISPLAY= "$QUILLO_HACK" --wayland
refused "a display nobody serves" "^quillomarent: cannot connect to the Wayland display 'wayland-99'$" \
  env WAYLAND_DISPLAY=wayland-99 "$QUILLO_HACK" --wayland
# An empty folder of vendor files: glvnd has no EGL implementation to offer.
mkdir "$E2E_TMP/no-vendors"
refused "no EGL implementation" "^quillomarent: no EGL display for the Wayland connection (EGL error 0x[0-9a-f]*)$" \
  env __EGL_VENDOR_LIBRARY_DIRS="$E2E_TMP/no-vendors" "$QUILLO_HACK" --wayland
# Mesa's own warnings about the missing driver are quieted: the line counted is ours.
refused "EGL without a driver for this display" "^quillomarent: cannot initialise EGL on the Wayland display (EGL error 0x[0-9a-f]*)$" \
  env LIBGL_DRIVERS_PATH="$E2E_TMP/no-vendors" EGL_LOG_LEVEL=fatal "$QUILLO_HACK" --wayland

for output in HEADLESS-1 HEADLESS-2; do
  grab "$output" "$E2E_TMP/$output.png"
  expect_eq "nothing drawn on $output" "" "$(drawn_box "$E2E_TMP/$output.png" | grep -v '^1 1 ')"
done
