#!/usr/bin/env bash
# The compositor killed under the saver: it exits with code 1 and one line (how soon is
# printed: a measure, not an assertion). While it holds its last frame (--frames) it costs no CPU: it waits on the
# connection, not in a loop.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

saver held --frames 5 --seed 3
wait_for lit HEADLESS-1 && wait_for lit HEADLESS-2 || fail "the saver never drew"
wait_for unchanged HEADLESS-1 && wait_for unchanged HEADLESS-2 || fail "the saver never held its last frame"
before=$(cpu_ticks "$(pid_of held)")
expect_eq "a second while it holds its last frame" running "$(settled_exit held)"
after=$(cpu_ticks "$(pid_of held)")
check "no more than 5 clock ticks of CPU in that second ($((after - before)))" test $((after - before)) -le 5
kill -TERM "$(pid_of held)"
expect_eq "SIGTERM while holding: ends by the signal" 143 "$(wait_exit held)"
: >"$E2E_LOG"

saver run
# Animating, not only lit: the last saver's frame may still be on the outputs, and a
# compositor killed while this one is still setting up ends it in another step.
wait_for animating HEADLESS-1 && wait_for animating HEADLESS-2 || fail "the saver never animated"
kill_compositor_ends "compositor killed" run sway
# The log also holds sway's own lines, and "Killed" when its wrapper reports the SIGKILL.
expect_eq "only that line" 1 "$(grep -vc '^\[\|^[0-9][0-9]:\|^Killed$' "$E2E_LOG")"
