#!/usr/bin/env bash
# The hack on windows it is given and on its own: it draws a whole sphere in a window of
# another process, fills that window again after a resize and exits 0 once the window is
# destroyed; a daemon's window (XSCREENSAVER_WINDOW) destroyed before the hack looks has
# it wait, its X connection closed and no line, for the daemon's stop signal and end by
# it, while the same id given with --window-id is refused; SIGTERM and SIGINT, while it draws and while it is still
# setting up, end it by that same signal and silently; its own window is 1280 x 720,
# titled "Quillomarent", carries its class, machine, pid, size hints and command for
# window managers, and Escape, q or the window manager's close ends it.
. "$(dirname "$0")/lib.sh"
start_x -screen 0 1280x800x24

# wait_sphere FILE WINDOW W H: until WINDOW shows a whole sphere for W x H.
wait_sphere() { wait_for sphere_shown "$1" "$3" "$4" shot_window "$1" "$2" || { cat "$E2E_TMP/why"; return 1; }; }

open_window 320 240
hack given --window-id "$WIN_ID"
check "draws a whole sphere in the given 320x240 window" wait_sphere "$E2E_TMP/given.png" "$WIN_ID" 320 240
expect_eq "the window grows" "resized 480 360" "$(tell_window 'resize 480 360')"
check "after the resize the sphere fills 480x360" wait_sphere "$E2E_TMP/resized.png" "$WIN_ID" 480 360
expect_eq "the window is destroyed" "destroyed" "$(tell_window destroy)"
expect_eq "exit code once the window is gone" 0 "$(wait_exit given)"
close_window

# XScreenSaver destroys its windows before it sends its hacks SIGTERM, one screen after
# the other, and logs any ending of a hack's own, exit 0 too, as abnormal: a hack forked
# just then finds its window gone and must wait for that signal.
open_window 200 150
gone=$WIN_ID
expect_eq "a window destroyed before the hack looks" "destroyed" "$(tell_window destroy)"
close_window
XSCREENSAVER_WINDOW=$gone hack_ended gone --root
# Waiting, once it holds no connection to the X server (or ended, which fails below).
waits_unconnected() { [ ! -d "/proc/$1" ] || ! ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }
check "--root with XSCREENSAVER_WINDOW=$gone already destroyed: it closes its X connection" \
  wait_for waits_unconnected "$(cat "$E2E_TMP/gone.hack")"
kill -TERM "$(cat "$E2E_TMP/gone.hack")" 2>/dev/null
expect_eq "--root with XSCREENSAVER_WINDOW=$gone already destroyed: the ending, then stderr" "signal 15|" \
  "$(hack_end gone)|$(cat "$E2E_TMP/gone.err")"
refused "--window-id $gone already destroyed" "^quillomarent: window $gone does not exist$" \
  "$QUILLO_HACK" --window-id "$gone"
refused "--window-id $gone already destroyed, XSCREENSAVER_WINDOW naming it too" \
  "^quillomarent: window $gone does not exist$" env XSCREENSAVER_WINDOW="$gone" "$QUILLO_HACK" --window-id "$gone"

for signal in TERM INT; do
  number=$(kill -l "$signal")
  open_window 200 150
  hack_ended "sig$signal" --window-id "$WIN_ID" --delay 0
  if wait_sphere "$E2E_TMP/sig.png" "$WIN_ID" 200 150; then
    kill -"$signal" "$(cat "$E2E_TMP/sig$signal.hack")"
    expect_eq "SIG$signal ends a run at full speed, by SIG$signal" "signal $number" \
      "$(hack_end "sig$signal")"
  else
    fail "SIG$signal: the run never drew"
  fi
  # Sent as soon as the program runs, in its set-up, long before a first frame.
  hack_ended "early$signal" --window-id "$WIN_ID"
  kill -"$signal" "$(cat "$E2E_TMP/early$signal.hack")"
  expect_eq "SIG$signal during set-up ends it by SIG$signal" "signal $number" \
    "$(hack_end "early$signal")"
  expect_eq "SIG$signal: nothing on stderr" "" "$(cat "$E2E_TMP/sig$signal.err" "$E2E_TMP/early$signal.err")"
  close_window
done

for key in Escape q close; do
  hack "own$key" --window
  # --sync waits for the window to be mapped, with no end of its own.
  own=$(timeout "$E2E_WAIT" xdotool search --sync --name '^Quillomarent$' 2>/dev/null | head -n1)
  if [ -z "$own" ]; then
    fail "--window: no window titled Quillomarent"
    continue
  fi
  expect_eq "--window: its own window's size" "1280x720" \
    "$(xwininfo -id "$own" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
  if [ "$key" == Escape ]; then
    expect_eq "--window: its class, machine and process id" \
      "WM_CLASS(STRING) = \"quillomarent\", \"Quillomarent\"|WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"|_NET_WM_PID(CARDINAL) = $(cat "$E2E_TMP/own$key.pid")" \
      "$(xprop -id "$own" WM_CLASS WM_CLIENT_MACHINE _NET_WM_PID | paste -sd'|')"
    expect_eq "--window: the size it asks a window manager for" "program specified size: 1280 by 720" \
      "$(xprop -id "$own" WM_NORMAL_HINTS | sed -n 's/^[[:space:]]*\(program specified size: .*\)$/\1/p')"
    expect_eq "--window: the command that started it" \
      "WM_COMMAND(STRING) = { \"$QUILLO_HACK\", \"--window\" }" "$(xprop -id "$own" WM_COMMAND)"
  fi
  check "--window: draws a whole sphere in its own window" wait_sphere "$E2E_TMP/own.png" "$own" 1280 720
  if [ "$key" == close ]; then
    "$QUILLO_WINDOW" --close "$own"
  else
    timeout "$E2E_WAIT" xdotool windowfocus --sync "$own" key "$key"
  fi
  expect_eq "--window: $key ends it" 0 "$(wait_exit "own$key")"
done
