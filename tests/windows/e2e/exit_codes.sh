#!/usr/bin/env bash
# Exit codes of the real program for the tails that end on their own: the ones that name
# no usable mode, and the password change on both platform families. Every command line
# is passed exactly as written (CreateProcessA through the probe), so spaces and tabs
# inside the tail arrive as they would from the platform.
. "$(dirname "$0")/lib.sh"

# A real window for the rows whose handle must name one, and windows that cannot hold a
# preview: the desktop, and a window of the saver's class as any program could make one.
start_host host 40 40 64 48
start_host saverlike --saver 120 40 64 48
desktop=$(field "$(probe desktop)" hwnd)
[ -n "$host" ] && [ -n "$saverlike" ] && [ -n "$desktop" ] || { fail "the test windows did not start"; exit; }

# run_rows FAMILY ROW...: each row is "tail|expected exit code"; <TAB> stands for a tab.
run_rows() {
  local family=$1 row tail expected actual
  shift
  for row in "$@"; do
    tail=${row%|*}
    expected=${row##*|}
    actual=$(probe run --timeout "$E2E_WAIT_MS" "$SCR_WIN" "Quillomarent.scr ${tail//<TAB>/$'\t'}" | tail -n1)
    expect_eq "$family: Quillomarent.scr $tail" "exit $expected" "$actual"
  done
}

# 999 names no window; the preview takes no colon and no tab before its handle. The
# desktop also answers to its handle's low 16 bits.
run_rows "NT" \
  "/x|-1" "/?|-1" "1234|-1" "x|-1" "/<TAB>s|-1" \
  "/p|-1" "/p abc|-1" "/p 999|-1" "/p:$host|-1" "/p<TAB>$host|-1" \
  "/p $desktop|-1" "/p $((desktop & 0xFFFF))|-1" "/p $saverlike|-1" \
  "/a|-1" "/a $host|-1"
expect_eq "nothing was made in the saver-class window" "" "$(probe children "$saverlike")"

# The 98 family for this one program only; the password change then runs and gives 0
# whatever its dialog does.
appdefaults='HKCU\Software\Wine\AppDefaults\Quillomarent.scr'
on_exit "wine_reg delete '$appdefaults' /f"
if wine_reg add "$appdefaults" /v Version /d win98 /f; then
  run_rows "98" "/a|0" "/a $host|0" "/a 999|0" "/x|-1"
else
  fail "could not set the 98 family for Quillomarent.scr"
fi
wine_reg delete "$appdefaults" /f
check "the 98 family setting is gone again" bash -c "! wine reg query '$appdefaults' >/dev/null 2>&1 </dev/null"
run_rows "NT again" "/a|-1"

for name in host saverlike; do
  probe close "${!name}" >/dev/null
  expect_eq "the $name window closes" 0 "$(wait_exit "$name")"
done
