#!/usr/bin/env bash
# The program name on the command line, quoted or not, as the platform may write it:
# from a folder with a space in its name, the mode right after a closing quote, an
# unquoted name that ends at the first blank, a quote never closed.
. "$(dirname "$0")/lib.sh"

folder="$WINEPREFIX/drive_c/quillo e2e"
mkdir -p "$folder" && cp "$QUILLO_SCR" "$folder/Quillomarent.scr" || { fail "could not copy the program"; exit; }
on_exit "rm -rf '$folder'"
app='C:\quillo e2e\Quillomarent.scr'

# A window of another process in the foreground, to own the dialogs that take it.
start_host front 300 300 80 60
[ -n "$front" ] || { fail "the test host window did not start"; exit; }
run() { start "$1" probe run --cwd 'C:\quillo e2e' --timeout "$E2E_RUN_MS" "$app" "$2"; }

# The mode right after the closing quote: full screen.
xdotool mousemove 640 400
run quoted_s "\"$app\"/s"
now_ms
searched=$REPLY
saver=$(window WindowsScreenSaverClass "Screen Saver")
if [ -z "$saver" ]; then
  now_ms
  fail "\"$app\"/s: no full-screen saver window after $((REPLY - searched)) ms (the run: $(tr '\n' ' ' <"$E2E_TMP/quoted_s.out"))"
  screen_windows
elif ! wait_drawn "$E2E_TMP/quoted_s.png"; then
  fail "\"$app\"/s: the saver window does not draw ($saver)"
else
  pass "\"$app\"/s: the full-screen saver"
  check "\"$app\"/s: it has the keyboard focus" wait_x_focus "Screen Saver"
  xdotool key a
  expect_eq "\"$app\"/s: ended by a key" "exit 0" "$(wait_line quoted_s '^exit\|^timeout')"
fi
# Whatever happened above, no saver may stay to own the next dialog.
expect_eq "\"$app\"/s: the run is over" "" "$(windows WindowsScreenSaverClass "Screen Saver")"

# A dialog without a usable handle is owned by the window in the foreground when it
# starts: the host, given the foreground by a click.
check "the host has the foreground before \"$app\" /c" to_front "$front" 340 330
run quoted_c "\"$app\" /c"
dialog_row quoted_c "\"$app\" /c" "$front" "$ID_CANCEL"
check "the host has the foreground again before Quillomarent.scr /c" to_front "$front" 340 330
run bare_c "Quillomarent.scr /c"
dialog_row bare_c "Quillomarent.scr /c" "$front" "$ID_CANCEL"
# Blanks and control bytes after the name are skipped, whatever they are.
check "the host has the foreground again before the tabs' /c" to_front "$front" 340 330
run bare_tabs_c $'Quillomarent.scr\t \t/c'
dialog_row bare_tabs_c "Quillomarent.scr, tab, space, tab, /c" "$front" "$ID_CANCEL"
# Unquoted, the name ends at the space inside the path: the tail begins with "e2e\...".
run bare_space "$app /s"
expect_eq "$app /s (unquoted)" "exit -1" "$(wait_line bare_space '^exit\|^timeout')"
# A quote never closed: all of it is the name, the tail is empty.
run unclosed "\"$app /s"
dialog_row unclosed "\"$app /s (no closing quote)" 0 "$ID_CANCEL"

probe close "$front"
expect_eq "the host closes" 0 "$(wait_exit front)"
