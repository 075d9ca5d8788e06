#!/usr/bin/env bash
# saver_bench.sh WINDOWS_BIN: the saver's frames a second per monitor, steps a second
# and CPU cores, before (the build bench/baseline.sh makes) and after (WINDOWS_BIN), on
# one monitor of 1280 x 720 and on two side by side, each in a session of its own
# (tools/wine-session; two monitors through Xephyr). Prints one table per case.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "$1" && pwd)
# Its build takes every core bench/baseline.sh sees: six, as this machine is shared.
old=$(taskset -c 0-5 "$root/bench/baseline.sh" windows)
run() { "$root/tools/wine-session" bash -c 'wine "$1/saver_bench.exe" "$(winepath -w "$2")" 2>/dev/null | tr -d "\r"' run "$bin" "$old"; }
QUILLO_SCREEN=1280x720x24 run
QUILLO_SCREEN=2600x800x24 QUILLO_MONITORS="1280x720+0+0 1280x720+1280+0" run
