#!/usr/bin/env bash
# run_saver.sh MODE BIN_DIR (`make run`): shows Quillomarent.scr from BIN_DIR under Wine.
#   MODE saver    the full-screen saver; any key, click or mouse move ends it
#   MODE config   the configuration dialog
#   MODE preview  the preview inside a window of quillo-e2e-host; closing that window
#                 ends it
# With a usable DISPLAY it runs there, in the user's own Wine prefix. Without one it runs
# on a private Xvfb (tools/wine-session) for a few seconds, saves a picture and prints
# its path.
set -u
mode=${1:-saver}
bin=$(cd "${2:-build/windows/bin}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
scr="$bin/Quillomarent.scr" probe_exe="$bin/quillo-e2e-probe.exe" host_exe="$bin/quillo-e2e-host.exe"
xgrab="$bin/../tests/windows/e2e/quillo-e2e-xgrab"
export QUILLO_PIXELS="$bin/../tests/windows/e2e/quillo-pixels"
for file in "$scr" "$probe_exe" "$host_exe"; do
  [ -f "$file" ] || { echo "run_saver: $file is missing; build the windows preset first" >&2; exit 1; }
done
case $mode in saver | config | preview) ;; *) echo "run_saver: MODE is saver, config or preview" >&2; exit 2 ;; esac
. "$root/tests/support/e2e_common.sh"

probe() { wine "$probe_exe" "$@" 2>/dev/null </dev/null | tr -d '\r'; }
handle_of() { sed -n 's/^hwnd=\([0-9]*\).*/\1/p' | head -n1; }
note_preview() {
  echo "note: this Wine draws an OpenGL child of another process's window offscreen only;" \
       "if the preview window stays empty, that is Wine, not the saver." >&2
}

if [ "${QUILLO_RUN_INSIDE:-}" != 1 ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  case $mode in
    saver)
      echo "the saver, full screen on $DISPLAY: press any key to end it"
      wine "$scr" /s 2>/dev/null
      status=$?
      ;;
    config)
      wine "$scr" /c 2>/dev/null
      status=$?
      ;;
    preview)
      out=$(mktemp)
      wine "$host_exe" --framed 100 100 480 360 >"$out" 2>/dev/null </dev/null &
      host_pid=$!
      wait_for grep -q '^hwnd=' "$out"
      host=$(handle_of <"$out")
      rm -f "$out"
      [ -n "$host" ] || { echo "run_saver: the preview window did not open" >&2; kill "$host_pid"; exit 1; }
      note_preview
      echo "the preview in window $host: close that window to end it"
      wine "$scr" /p "$host" 2>/dev/null
      status=$?
      wait "$host_pid"
      ;;
  esac
  echo "exit code $status"
  exit 0
fi

# No display: once more inside a private session, then a picture.
if [ "${QUILLO_RUN_INSIDE:-}" != 1 ]; then
  out_dir=$(cd "$bin/.." && pwd)/run
  mkdir -p "$out_dir"
  QUILLO_RUN_INSIDE=1 QUILLO_RUN_PICTURE="$out_dir/$mode.png" "$root/tools/wine-session" "$0" "$mode" "$bin"
  exit $?
fi

picture=$QUILLO_RUN_PICTURE
xdotool mousemove 5 5
case $mode in
  saver)
    wine "$scr" /s >/dev/null 2>&1 </dev/null &
    pid=$!
    probe find --timeout $((E2E_WAIT * 1000)) WindowsScreenSaverClass "Screen Saver" >/dev/null || { echo "run_saver: no saver window" >&2; kill "$pid"; exit 1; }
    sleep 3  # shown for a while, as a user would see it
    xwd -root -silent | convert xwd:- "$picture"
    x_focus_on() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" == "Screen Saver" ]; }
    wait_for x_focus_on
    xdotool key Escape
    wait "$pid"
    echo "the saver ran for 3 s on a private Xvfb and ended with exit code $? on a key press"
    ;;
  config)
    wine "$scr" /c >/dev/null 2>&1 </dev/null &
    pid=$!
    dialog=$(probe find --timeout $((E2E_WAIT * 1000)) '#32770' "Quillomarent Screen Saver" | handle_of)
    [ -n "$dialog" ] || { echo "run_saver: no dialog" >&2; kill "$pid"; exit 1; }
    # Painted: two screenshots in a row are the same.
    shot_is_still() {
      xwd -root -silent | convert xwd:- -trim +repage "$picture.next.png" || return 1
      [ -f "$picture" ] && [ "$(changed_pixels "$picture" "$picture.next.png")" == 0 ] && return 0
      mv "$picture.next.png" "$picture"
      return 1
    }
    wait_for shot_is_still
    rm -f "$picture.next.png"
    probe command "$dialog" "$(probe ids | sed -n 's/^ID_CANCEL=//p')"
    wait "$pid"
    echo "the dialog opened on a private Xvfb and ended with exit code $? on Cancel"
    ;;
  preview)
    out=$(mktemp)
    wine "$host_exe" 100 100 480 360 >"$out" 2>/dev/null </dev/null &
    host_pid=$!
    wait_for grep -q '^hwnd=' "$out"
    host=$(handle_of <"$out")
    rm -f "$out"
    [ -n "$host" ] || { echo "run_saver: the preview window did not open" >&2; kill "$host_pid"; exit 1; }
    wine "$scr" /p "$host" >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep 3  # shown for a while
    # Where this Wine leaves a preview's frames (see preview.sh).
    "$xgrab" 480x360 "$picture.ppm" && convert "$picture.ppm" "$picture"
    rm -f "$picture.ppm"
    probe close "$host"
    wait "$pid"
    echo "the preview ran for 3 s in a window of another process on a private Xvfb and ended with exit code $? when that window closed"
    wait "$host_pid"
    ;;
esac
[ -s "$picture" ] || { echo "run_saver: no picture" >&2; exit 1; }
echo "picture: $picture"
