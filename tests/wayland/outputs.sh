#!/usr/bin/env bash
# Outputs while the saver runs under headless sway: one added with `swaymsg
# create_output` gets a whole sphere of its own at once; after `swaymsg output NAME
# disable` the saver goes on drawing on the others. (sway 1.7's headless back end
# refuses to disable an output, "Failed to commit output", and cannot unplug one, so
# the output stays; the check still holds the saver to running on.)
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS
output HEADLESS-3 resolution 400x300 position 0,270"

outputs() { swaymsg -t get_outputs -r | grep -o '"name": "[^"]*"' | cut -d'"' -f4 | sort | tr '\n' ' '; }

saver run
expect_sphere HEADLESS-1 "$E2E_TMP/HEADLESS-1.png" 480 270 grab HEADLESS-1 "$E2E_TMP/HEADLESS-1.png"
expect_eq "outputs at the start" "HEADLESS-1 HEADLESS-2 " "$(outputs)"

swaymsg create_output >/dev/null
wait_for bash -c "swaymsg -t get_outputs -r | grep -q HEADLESS-3" || fail "create_output made no HEADLESS-3"
expect_sphere "the added output" "$E2E_TMP/HEADLESS-3.png" 400 300 grab HEADLESS-3 "$E2E_TMP/HEADLESS-3.png"
check "the added output animates" wait_for animating HEADLESS-3

swaymsg output HEADLESS-2 disable >/dev/null
check "after HEADLESS-2 is disabled the saver runs" running run
check "and still animates on HEADLESS-1" wait_for animating HEADLESS-1
check "and on HEADLESS-3" wait_for animating HEADLESS-3
expect_eq "the saver is still running" running "$(settled_exit run)"
kill -TERM "$(pid_of run)"
expect_eq "SIGTERM with three outputs: ends by the signal" 143 "$(wait_exit run)"

