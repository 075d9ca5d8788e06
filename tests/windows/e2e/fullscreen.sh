#!/usr/bin/env bash
# The full-screen saver as a user meets it: the window the platform looks for, the
# scene on the screen, and real input from the X server ending it.
. "$(dirname "$0")/lib.sh"

read -r screen_w screen_h <<<"$(probe screen)"
cx=$((screen_w / 2)) cy=$((screen_h / 2))
# The cursor rests here before every start: the mouse-move rule measures from where the
# cursor was when the window was made.
rest_x=$((screen_w / 3)) rest_y=$((screen_h / 3))
# The settings of a fresh machine (no key: the defaults).
wine_reg delete "$SETTINGS_KEY" /f
on_exit "wine_reg delete '$SETTINGS_KEY' /f"

# start_saver NAME TAIL: start_full_screen with the cursor at rest.
start_saver() {
  xdotool mousemove "$rest_x" "$rest_y"
  start_full_screen "$1" "$2"
}
# on_screen NAME: the saver's window is on the X screen and has the X input focus, so
# input from the X server reaches it (before then a click or a move lands on the root
# window and is lost).
on_screen() {
  check "$1: the scene is on the screen" wait_drawn "$E2E_TMP/$1.png" &&
    check "$1: the saver has the X input focus" wait_x_focus "Screen Saver"
}
# move_stays NAME DESCRIPTION X Y: a move of the mouse to X Y reaches the saver, which
# keeps running.
move_stays() {
  input_mark
  xdotool mousemove "$3" "$4"
  check "$2: the move reached the saver" input_arrived
  expect_eq "$2 leaves the saver running" running "$(settled_exit "$1")"
}

# --- The window, the picture, and a key.
if start_saver key /s; then
  expect_eq "one saver window" 1 "$(windows WindowsScreenSaverClass "Screen Saver" | wc -l)"
  expect_eq "it covers the screen" "0,0,$screen_w,$screen_h" "$(field "$saver" rect)"
  style=$(field "$saver" style) exstyle=$(field "$saver" exstyle)
  check "the saver's style $STYLE_SAVER, a shown popup (style $style)" test $((style & STYLE_SAVER)) -eq $((STYLE_SAVER))
  check "topmost, extended style $EXSTYLE_SAVER (extended style $exstyle)" \
    test $((exstyle & EXSTYLE_SAVER)) -eq $((EXSTYLE_SAVER))
  expect_eq "it has the foreground" "$(field "$saver" hwnd)" "$(field "$(probe foreground)" hwnd)"

  if wait_drawn "$E2E_TMP/a.png"; then
    wait_new_frame "$E2E_TMP/a.png" "$E2E_TMP/b.png" shot 1000
    # The core is flat grey (0.15; blending only adds to it), lit yellow-green by the
    # glow caps around the bolts' roots; the shell's patches (the cycling colour, at the
    # bolts' drifting intensities) light much of the middle, the bare shell is faint.
    core="40x40+$((cx - 20))+$((cy - 20))"
    read -r r g b <<<"$(min_rgb "$E2E_TMP/a.png" "$core")"
    check "no pixel of the core darker than its grey ($r $g $b at least)" test "$r" -ge 36 -a "$g" -ge 36 -a "$b" -ge 36
    read -r r g b <<<"$(mean_rgb "$E2E_TMP/a.png" "$core")"
    check "the core is lit above its grey ($r $g $b on average)" test "$r" -gt 60 -a "$g" -gt 60
    lit=$(lit_percent "$E2E_TMP/a.png" "560x560+$((cx - 280))+$((cy - 280))")
    check "patches light the shell around the core ($lit % of the middle)" test "$lit" -gt 15
    for corner in "+0+0" "+$((screen_w - 64))+0" "+0+$((screen_h - 64))" "+$((screen_w - 64))+$((screen_h - 64))"; do
      expect_eq "black outside the shell, corner $corner" "0 0 0" "$(mean_rgb "$E2E_TMP/a.png" "64x64$corner")"
    done
    check "a new frame follows (${CHANGED:-no} pixels changed)" test "${CHANGED:-0}" -gt 1000
  else
    fail "no scene on the screen"
  fi
  key_ends_saver key "a key press" a
fi

# --- A click, without moving the mouse.
if start_saver click -S && on_screen click; then
  xdotool click 1
  ends_by click "a left click"
fi

# --- Mouse jitter of up to 4 px from the resting place does not end it; 5 px does.
if start_saver move /save && on_screen move; then
  move_stays move "a move of 4 px to the right" $((rest_x + 4)) "$rest_y"
  move_stays move "a move back to 2 right and 2 down (distance 4)" $((rest_x + 2)) $((rest_y + 2))
  xdotool mousemove $((rest_x + 5)) "$rest_y"
  ends_by move "a move to 5 px from the resting place"
fi

# --- A second full-screen start raises the first and leaves it running.
if start_saver first s && wait_drawn "$E2E_TMP/first.png"; then
  first=$(field "$saver" hwnd)
  windows_run "$QUILLO_SCR" /s
  expect_eq "a second /s exits with" 0 $?
  expect_eq "the second start leaves the saver running" running "$(settled_exit first)"
  expect_eq "still one saver window, the first" "$first" "$(saver_handles)"
  expect_eq "the first has the foreground" "$first" "$(field "$(probe foreground)" hwnd)"
  # The same file named in other letter cases is the same program.
  upper=$(tr a-z A-Z <<<"$SCR_WIN")
  expect_eq "a start as $upper exits with" "exit 0" \
    "$(probe run --timeout "$E2E_RUN_MS" "$upper" "QUILLOMARENT.SCR /s" | tail -n1)"
  expect_eq "still the first saver window alone" "$first" "$(saver_handles)"
  key_ends_saver first "a key press after the second start" space
else
  fail "the first saver did not draw"
fi

# --- Only a shown saver counts as running. Any program can hold a window of the saver's
# class and title: hidden, it does not keep the saver from starting; shown, it is raised
# and the start exits with 0.
start_host hidden --saver --hidden 0 0 64 48
[ -n "$hidden" ] || fail "the hidden saver-class window did not start"
if start_saver past_hidden /s; then
  check "the saver started beside the hidden window" test "$(field "$saver" hwnd)" != "$hidden"
  wait_drawn "$E2E_TMP/past_hidden.png" || fail "no scene on the screen beside the hidden window"
  key_ends_saver past_hidden "a key press beside the hidden window" a
fi
[ -n "$hidden" ] && probe close "$hidden"
expect_eq "the hidden window closes" 0 "$(wait_exit hidden)"

# Shown, but from another program, as small as a pixel and off the screen: it is no
# saver either, and this one starts and ends as usual beside it.
start_host decoy --saver -5000 -5000 1 1
# the_saver_besides HWND: $saver set to the first shown saver window that is not HWND.
the_saver_besides() {
  saver=$(windows WindowsScreenSaverClass "Screen Saver" | grep -v "^hwnd=$1 " | head -n1)
  [ -n "$saver" ]
}
if [ -n "$decoy" ]; then
  line=$(windows WindowsScreenSaverClass "Screen Saver")
  expect_eq "the decoy is shown, 1 x 1, off the screen" "-5000,-5000,-4999,-4999 visible=1" \
    "$(field "$line" rect) visible=$(field "$line" visible)"
  xdotool mousemove "$rest_x" "$rest_y"
  start past_decoy windows_run "$QUILLO_SCR" /s
  if wait_for the_saver_besides "$decoy"; then
    expect_eq "the saver beside the decoy covers the screen" "0,0,$screen_w,$screen_h" "$(field "$saver" rect)"
    wait_drawn "$E2E_TMP/past_decoy.png" || fail "no scene on the screen beside the decoy"
    key_ends_saver past_decoy "a key press beside the decoy" a
  else
    fail "a shown saver-class window of another program kept the saver from starting (exit $(settled_exit past_decoy))"
  fi
  if probe gone --timeout 0 "$decoy" >/dev/null; then fail "the decoy went away"; else pass "the decoy is still there"; fi
  probe close "$decoy"
  expect_eq "the decoy closes" 0 "$(wait_exit decoy)"
else
  fail "the decoy saver-class window did not start"
fi
