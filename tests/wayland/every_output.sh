#!/usr/bin/env bash
# Every output is covered, however many: under headless sway with 20 outputs (2 at the
# start, 18 made with `swaymsg create_output` before the saver starts), each one shows
# the saver, read back with grim one output at a time.
. "$(dirname "$0")/lib.sh"
# Small outputs, so that twenty stay cheap to draw on the CPU.
start_sway sway "output * resolution 160x120"

for _ in $(seq 18); do swaymsg create_output >/dev/null || fail "create_output failed"; done
names() { swaymsg -t get_outputs -r | grep -o '"name": "HEADLESS-[0-9]*"' | cut -d'"' -f4; }
twenty() { [ "$(names | wc -l)" -eq 20 ]; }
wait_for twenty || fail "sway has $(names | wc -l) outputs, not 20"

saver run
for output in $(names | sort -t- -k2 -n); do
  expect_sphere "$output" "$E2E_TMP/$output.png" 160 120 grab "$output" "$E2E_TMP/$output.png"
done
check "the saver runs" running run
kill -TERM "$(pid_of run)"
expect_eq "SIGTERM with 20 outputs: ends by the signal" 143 "$(wait_exit run)"
