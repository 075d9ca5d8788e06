#!/usr/bin/env bash
# Plain quillomarent, no target flag, chooses from the session: on a Wayland session with
# no DISPLAY it is the Wayland saver on every output; a DISPLAY keeps the X11 hack; with
# neither it refuses in one line.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

start plain env -u DISPLAY "$QUILLO_HACK" --seed 3
wait_for animating HEADLESS-1 && wait_for animating HEADLESS-2 || fail "plain quillomarent never drew on both outputs"
expect_eq "still running" running "$(settled_exit plain)"
kill -TERM "$(pid_of plain)"
expect_eq "SIGTERM ends it" 143 "$(wait_exit plain)"

# No X server answers there, so the hack's own refusal shows that it was the one chosen.
err=$(DISPLAY=:987 timeout 20 "$QUILLO_HACK" 2>&1 >/dev/null)
expect_eq "DISPLAY and WAYLAND_DISPLAY: the X11 hack, exit code" 1 "$?"
expect_eq "its line" "quillomarent: cannot open display ':987'" "$err"

err=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$QUILLO_HACK" 2>&1 >/dev/null)
expect_eq "neither: exit code" 1 "$?"
expect_eq "neither: one line" "quillomarent: no display: neither DISPLAY nor WAYLAND_DISPLAY is set" "$err"

err=$(env -u DISPLAY timeout 20 "$QUILLO_HACK" --display :987 2>&1 >/dev/null)
expect_eq "--display on a Wayland session keeps X11, exit code" 1 "$?"
expect_eq "--display: the hack's line" "quillomarent: cannot open display ':987'" "$err"
