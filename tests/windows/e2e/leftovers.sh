#!/usr/bin/env bash
# After every other end-to-end test (a CTest fixture clean-up): none of the programs they
# started is still running in this session's prefix, and nothing of a nested session
# (its Xvfb, its wineserver or any program of its prefix) is left.
. "$(dirname "$0")/lib.sh"

left=$(session_processes 'Quillomarent\.scr|quillo-e2e-(host|probe)' | tr '\n' ' ')
expect_eq "saver, host and probe processes left in this prefix" "" "${left% }"

if [ -f "$E2E_STATE/nested-sessions" ]; then
  while read -r prefix xvfb; do
    # By its name too: on a busy machine the number may have gone to another process since.
    check "the nested Xvfb $xvfb has ended" bash -c "[[ \$(cat /proc/$xvfb/comm 2>/dev/null) != Xvfb ]]"
    left=$(prefix_processes "$prefix" 'wine|\.exe|\.scr' | tr '\n' ' ')
    expect_eq "processes of the nested prefix $prefix" "" "$left"
  done <"$E2E_STATE/nested-sessions"
fi
