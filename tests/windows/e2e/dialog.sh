#!/usr/bin/env bash
# The configuration mode: which window owns the dialog, the exit code after either
# button, and what OK and Cancel leave in the store.
. "$(dirname "$0")/lib.sh"

wine_reg delete "$SETTINGS_KEY" /f
on_exit "wine_reg delete '$SETTINGS_KEY' /f"

# Two windows of another process; the second one, started last, is in the foreground.
start_host owner 20 20 80 60
start_host front 200 20 80 60
[ -n "$owner" ] && [ -n "$front" ] || { fail "the test host windows did not start"; exit; }

# run_config NAME TAIL: the program with exactly "Quillomarent.scr TAIL" as its command line.
run_config() { start "$1" probe run --timeout "$E2E_RUN_MS" "$SCR_WIN" "Quillomarent.scr $2"; }
foreground() { field "$(probe foreground)" hwnd; }

# Without a usable handle the owner is the window in the foreground at the start.
expect_eq "the foreground window before the runs" "$front" "$(foreground)"
n=0
for tail in "/c" "/C" "-c" "/c:999" "/c $owner" "/c:" "/c:xyz"; do
  n=$((n + 1))
  now=$(foreground)
  run_config "fallback$n" "$tail"
  if [ "$n" -eq 1 ]; then
    # Cancel after moving a slider saves nothing; Esc does not close the dialog.
    line=$(window '#32770' "Quillomarent Screen Saver")
    expect_eq "'$tail': the dialog has the foreground, so keys reach it" "$(field "$line" hwnd)" "$(foreground)"
    check "'$tail': the dialog has the X input focus" wait_x_focus "Quillomarent Screen Saver"
    input_mark
    xdotool key Escape
    check "'$tail': Esc reached the dialog" input_arrived
    sleep "$E2E_SETTLE"
    check "'$tail': Esc leaves the dialog open" test -n "$(windows '#32770' "Quillomarent Screen Saver")"
    dialog_row "fallback$n" "'$tail'" "$now" "$ID_CANCEL" 10
    expect_eq "'$tail': Cancel writes nothing (no settings key)" "" "$(reg_value "$SETTINGS_KEY" MainColour)"
  else
    dialog_row "fallback$n" "'$tail'" "$now" "$ID_CANCEL"
  fi
done

# A usable handle after the colon owns the dialog, whatever is in the foreground.
check "the front host has the foreground again before /c:HANDLE" to_front "$front" 240 50
run_config named "/c:$owner"
dialog_row named "'/c:$owner'" "$owner" "$ID_OK" 10
# OK writes all four settings: the moved colour and the defaults of a fresh machine.
for pair in MainColour=0xa Coverage=0x18 ChangeRate=0x5 SpawnPoints=0xf; do
  expect_eq "OK stored ${pair%=*}" "${pair#*=}" "$(reg_value "$SETTINGS_KEY" "${pair%=*}")"
done

# No mode letter at all: the dialog without an owner.
run_config empty ""
dialog_row empty "an empty tail" 0 "$ID_CANCEL"
run_config separators "/ - /"
dialog_row separators "only separators" 0 "$ID_OK"

for name in owner front; do
  probe close "${!name}"
  expect_eq "host $name closes" 0 "$(wait_exit "$name")"
done
