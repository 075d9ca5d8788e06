#!/usr/bin/env bash
# The preview inside a window of another process, as the display settings run it: it
# fills that window, draws, ignores input, follows settings saved by the configuration
# dialog, does not stop a full-screen start, and ends when the window is closed.
#
# Wine draws an OpenGL child offscreen and copies each frame into the parent's X window;
# for a parent of another process this Wine has no drawable to copy to, so the frames
# never reach the screen (a plain GDI child of another process shows nothing either).
# The frames are read where they are, in the preview's own offscreen X window
# (quillo-e2e-xgrab), found by the host's client size, which nothing else here has.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_XGRAB:-}" ] || { fail "QUILLO_XGRAB does not name the grabber: '${QUILLO_XGRAB:-}'"; exit; }

host_x=100 host_y=100 host_w=321 host_h=243
read -r screen_w screen_h <<<"$(probe screen)"

dword() { wine_reg add "$SETTINGS_KEY" /v "$1" /t REG_DWORD /d "$2" /f; }
# Fixed colours: no colour change, so the patches show MainColour's own hue (215 is
# magenta: red and blue, no green).
dword MainColour 215 && dword Coverage 24 && dword ChangeRate 0 && dword SpawnPoints 15 ||
  fail "could not write the settings"
on_exit "wine_reg delete '$SETTINGS_KEY' /f"

# grab FILE: the preview's current frame as a PNG.
grab() { "$QUILLO_XGRAB" "${host_w}x${host_h}" "$E2E_TMP/grab.ppm" && convert "$E2E_TMP/grab.ppm" "$1"; }
# The middle of the frame, where the shell and its patches are.
middle="$((host_w / 2))x$((host_h / 2))+$((host_w / 4))+$((host_h / 4))"
# wait_colour FILE TEST: grabs until "TEST R G B" holds for the mean colour of the
# frame's middle; prints the last mean seen.
wait_colour() {
  COLOUR="none"
  wait_for colour_is "$1" "$2"
  local status=$?
  echo "$COLOUR"
  return $status
}
colour_is() {
  local r g b
  grab "$1" 2>>"$E2E_WINE_LOG" || return 1
  read -r r g b <<<"$(mean_rgb "$1" "$middle")"
  COLOUR="$r $g $b"
  "$2" "$r" "$g" "$b"
}
# Red and blue well lit, green less than half of either; and the other way round.
magenta() { [ "$1" -ge 25 ] && [ "$3" -ge 25 ] && [ $(($2 * 2)) -lt "$1" ] && [ $(($2 * 2)) -lt "$3" ]; }
green() { [ "$2" -ge 25 ] && [ $(($1 * 2)) -lt "$2" ] && [ $(($3 * 2)) -lt "$2" ]; }
# preview_children: the handles of the host's saver children.
preview_children() { probe children "$host" | grep -F 'class=WindowsScreenSaverClass' | sed -n 's/^hwnd=\([0-9]*\).*/\1/p'; }
children_are() { [ "$(preview_children | wc -l)" -eq "$1" ]; }
wait_children() { wait_for children_are "$1"; }

start_host host "$host_x" "$host_y" "$host_w" "$host_h"
[ -n "$host" ] || { fail "the test host window did not start"; exit; }
start preview windows_run "$QUILLO_SCR" /p "$host"
wait_children 1 || { fail "no preview child in the host window"; exit; }
preview_line=$(child_of "$host" 'class=WindowsScreenSaverClass')
preview=$(field "$preview_line" hwnd)
expect_eq "the preview's title" "Preview" "$(field "$preview_line" title)"
expect_eq "its parent is the host window" "$host" "$(field "$preview_line" parent)"
expect_eq "it fills the host's client area" "$host_x,$host_y,$((host_x + host_w)),$((host_y + host_h))" "$(field "$preview_line" rect)"
style=$(field "$preview_line" style)
check "the preview's style $STYLE_PREVIEW (style $style)" test $((style & STYLE_PREVIEW)) -eq $((STYLE_PREVIEW))

# --- Frames.
if colour=$(wait_colour "$E2E_TMP/a.png" magenta); then
  pass "the preview draws in MainColour 215's magenta (mean $colour)"
  wait_new_frame "$E2E_TMP/a.png" "$E2E_TMP/b.png" grab 200
  check "a new frame follows (${CHANGED:-no} pixels changed)" test "${CHANGED:-0}" -gt 200
  cw=20 ccx=$((host_w / 2 - 10)) ccy=$((host_h / 2 - 10))
  read -r r g b <<<"$(min_rgb "$E2E_TMP/a.png" "${cw}x${cw}+$ccx+$ccy")"
  check "the grey core in the middle ($r $g $b at least)" test "$r" -ge 36 -a "$g" -ge 36 -a "$b" -ge 36
  expect_eq "black in the corner, outside the shell" "0 0 0" "$(mean_rgb "$E2E_TMP/a.png" "16x16+0+0")"
else
  fail "no magenta frame from the preview (mean $colour)"
fi

# --- Input over the preview does not end it; a right click is passed to the host. The
# right click comes last: its WM_CONTEXTMENU at the host is the proof that all of it
# has arrived.
xdotool mousemove $((host_x + 100)) $((host_y + 100)) click 1 key a mousemove $((host_x + 200)) $((host_y + 150)) click 3
expect_eq "the right click reaches the host as WM_CONTEXTMENU with the host's handle" \
  "contextmenu wparam=$host" "$(wait_line host '^contextmenu' | tr -d '\r')"
# stays_preview WHAT: once WHAT is known to have happened, the preview keeps running.
stays_preview() { expect_eq "$1 leaves the preview running" running "$(settled_exit preview)"; }
stays_preview "a click, a key, a move of 100 px and a right click"
if probe gone --timeout 0 "$preview"; then fail "the preview window is gone"; else pass "the preview window is still there"; fi

# --- A full-screen start while only the preview runs: the search for a running saver
# does not find the preview, so it runs normally.
xdotool mousemove $((screen_w - 50)) $((screen_h - 50))
if start_full_screen fullscreen /s; then
  pass "a full-screen saver window appears beside the preview"
  expect_eq "the full-screen saver keeps running" running "$(settled_exit fullscreen)"
  key_ends_saver fullscreen "a key on the full-screen saver" space
  stays_preview "the full-screen run and its key"
fi

# --- The dialog, owned by the host, saves a setting; the running preview follows it.
start dialog windows_run "$QUILLO_SCR" "/c:$host"
dialog_line=$(window '#32770' "Quillomarent Screen Saver")
if [ -n "$dialog_line" ]; then
  dialog=$(field "$dialog_line" hwnd)
  expect_eq "/c:HANDLE: the dialog's owner is the host" "$host" "$(field "$dialog_line" owner)"
  expect_eq "the colour slider moves to green" "pos=85" "$(probe setpos "$dialog" "$ID_MAIN_COLOUR" 85)"
  probe command "$dialog" "$ID_OK"
  expect_eq "OK ends the dialog with exit code" 1 "$(wait_exit dialog)"
  expect_eq "MainColour in the store" "0x55" "$(reg_value "$SETTINGS_KEY" MainColour)"
  if colour=$(wait_colour "$E2E_TMP/c.png" green); then
    pass "the running preview turns green (mean $colour)"
  else
    fail "the preview did not turn green (mean $colour)"
  fi
else
  fail "no configuration dialog"
fi

# --- The handle wraps modulo 2^32 (and /l is the preview too); a WM_CLOSE from another
# party ends that preview alone.
start wrapped windows_run "$QUILLO_SCR" /l $((host + 4294967296))
if wait_children 2; then
  pass "/l with the handle plus 2^32 runs a second preview in the host"
  second=$(preview_children | grep -vx "$preview" | head -n1)
  probe close "$second"
  expect_eq "WM_CLOSE to the second preview ends it with" 0 "$(wait_exit wrapped)"
  stays_preview "the end of the other preview"
else
  fail "no second preview for the wrapped handle"
fi

# --- The host closes its window: the preview goes with it.
probe close "$host"
expect_eq "the host exits" 0 "$(wait_exit host)"
expect_eq "the preview ends with its parent, exit code" 0 "$(wait_exit preview)"
