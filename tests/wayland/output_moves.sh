#!/usr/bin/env bash
# A pointer move across the boundary of two outputs under headless sway is measured in
# the compositor's layout, which only xdg-output tells (sway gives every wl_output the
# origin 0,0): 3 pixels across the boundary do not end the saver, 3 more (6 or 7 from
# where the pointer first entered, on the other output) do.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

pointer_open
# Near the right edge of HEADLESS-1 (0..479), before the saver maps.
swaymsg seat seat0 cursor set 478 100 >/dev/null || fail "sway did not place the cursor"
saver run
# Both surfaces mapped before the pointer moves, or the first entry would come later.
wait_for sphere_on HEADLESS-1 480 270 && wait_for sphere_on HEADLESS-2 640 360 ||
  fail "the saver never drew on both outputs"
# The saver's first entry is where the pointer stands as it maps (478) or after this.
pointer "motion 1 0"   # 479,100
pointer "motion 3 0"   # 482,100: on HEADLESS-2, at most 4 from the first entry
expect_eq "3 pixels across the boundary do not end it" running "$(settled_exit run)"
pointer "motion 3 0"   # 485,100: 6 or 7 from the first entry
read -r rc ms <<<"$(exit_ms run 5)"
expect_eq "3 pixels more, 6 or 7 from the first entry across outputs: exit code" 0 "$rc"
pointer_close
