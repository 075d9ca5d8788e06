# Sourced by every end-to-end script. Needs tools/wine-session around it (DISPLAY,
# WINEPREFIX) and, from CTest, QUILLO_SCR, QUILLO_PROBE, QUILLO_HOST, QUILLO_PIXELS,
# QUILLO_XGRAB.
#
# Background programs are started with `start NAME CMD...`: output in $E2E_TMP/NAME.out,
# exit code in $E2E_TMP/NAME.rc once it ends. Whatever a script started is ended at its
# exit, and a script that leaves one of its programs running fails.
set -u

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "run inside tools/wine-session (DISPLAY and WINEPREFIX unset)" >&2
  exit 1
fi
for var in QUILLO_SCR QUILLO_PROBE QUILLO_HOST QUILLO_PIXELS; do
  [ -f "${!var:-}" ] || { echo "$var does not name a file: '${!var:-}'" >&2; exit 1; }
done

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-e2e.XXXXXX")
E2E_FAILURES=0
E2E_NAMES=()
E2E_CLEANUPS=()
# Wine's chatter (the missing 32-bit loader and such) goes here, shown on failure.
E2E_WINE_LOG="$E2E_TMP/wine.log"
E2E_LOG=$E2E_WINE_LOG
# The session's own scratch space, shared by the scripts of one run.
E2E_STATE="$(dirname "$WINEPREFIX")/e2e"
mkdir -p "$E2E_STATE"
. "$(dirname "${BASH_SOURCE[0]}")/../../support/e2e_common.sh"
SETTINGS_KEY='HKCU\Software\Vantorix\Quillomarent'
# The probe's waits in milliseconds, E2E_WAIT's ceiling; and how long a program the probe
# starts may run before the probe ends it ("timeout"): past every wait a script makes
# before it ends that program itself.
E2E_WAIT_MS=$((E2E_WAIT * 1000))
E2E_RUN_MS=$((E2E_WAIT * 4000))

# Windows form of a Unix path: Wine maps the Unix root to Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
SCR_WIN=$(winpath "$QUILLO_SCR")

# The probe and what it runs keep Wine's error channel in the log: a Wine process that
# fails at its start prints nothing else.
PROBE_WINEDEBUG=-all,err+all

# windows_run PROGRAM ARGS...: runs the Windows program PROGRAM (a Unix path, or a name
# the platform finds, such as reg) with ARGS and returns the exit code Windows gives it
# (its low 8 bits), for `start` and the registry steps. Wine's own exit status is not
# that code: once a program's last thread has ended, wineserver sends its Unix process
# SIGKILL after a few polls, which under load can land before the process has left and
# reads as 137. The probe, its parent, reads the code as Windows has it; 254 when the
# probe gives none (its line goes to the log). An argument with a blank is quoted. A
# subshell, so that its TERM trap (which ends the probe with it) stays its own.
windows_run() (
  local result=$E2E_TMP/windows_run.$BASHPID line child program=$1 arg
  [ -f "$program" ] && program=$(winpath "$program")
  local command_line="\"$program\""
  for arg in "${@:2}"; do
    [[ -z $arg || $arg == *[[:blank:]]* ]] && arg="\"$arg\""
    command_line+=" $arg"
  done
  WINEDEBUG=$PROBE_WINEDEBUG wine "$QUILLO_PROBE" run --timeout "$E2E_RUN_MS" - "$command_line" >"$result" 2>>"$E2E_WINE_LOG" </dev/null &
  child=$!
  trap 'kill "$child" 2>/dev/null' TERM
  wait "$child"
  line=$(tr -d '\r' <"$result" | tail -n 1)
  if [[ $line =~ ^exit\ (-?[0-9]+)$ ]]; then exit $((BASH_REMATCH[1] & 255)); fi
  echo "windows_run $*: the probe gave no exit code: '$line'" >>"$E2E_WINE_LOG"
  exit 254
)


# The probe's exit code, its output without the console's carriage returns.
probe() {
  local out status
  out=$(WINEDEBUG=$PROBE_WINEDEBUG wine "$QUILLO_PROBE" "$@" 2>>"$E2E_WINE_LOG" </dev/null)
  status=$?
  out=${out//$'\r'/}
  [ -n "$out" ] && printf '%s\n' "$out"
  # Many probes fail while a wait goes on. A status past 3 (Wine's, a crash's, or the code
  # of the program a `run` started), or a failure that printed nothing (a start that Wine
  # lost, or a `find` that timed out), is kept for the failure report.
  if [ "$status" -gt 3 ] || { [ "$status" -ne 0 ] && [ -z "$out" ]; }; then
    echo "probe $*: exit status $status${out:+, output: ${out:0:200}}" >>"$E2E_WINE_LOG"
  fi
  return "$status"
}
# The saver's control ids and window styles, as the probe has them from the header the
# resources and the saver are built with: ID_CANCEL, ID_MAIN_COLOUR, STYLE_STRIP and so on.
while IFS='=' read -r name value; do
  [[ $name =~ ^(ID|STYLE|EXSTYLE)_[A-Z_]+$ ]] && printf -v "$name" '%s' "$value"
done < <(probe ids)
[ -n "${ID_CANCEL:-}" ] && [ -n "${STYLE_STRIP:-}" ] || { echo "the probe named no control ids" >&2; exit 1; }
wine_reg() { windows_run reg "$@"; }
# The data of a registry value as reg prints it (0x55 for a DWORD), or nothing.
reg_value() { wine reg query "$1" /v "$2" 2>>"$E2E_WINE_LOG" </dev/null | tr -d '\r' | awk -v name="$2" '$1 == name {print $3}'; }

# A field of a probe window line: field LINE KEY
field() { sed -n "s/.*\\b$2=\\(\"[^\"]*\"\\|[^ ]*\\).*/\\1/p" <<<"$1" | head -n1 | tr -d '"\r'; }
# The first window of a class and title once one shows, or nothing: window CLASS TITLE
window() { probe find --timeout "$E2E_WAIT_MS" "$1" "$2" | head -n1; }
# Every visible top-level window of a class and title, one line each.
windows() { probe find --timeout 0 "$1" "$2"; }
# Every visible top-level window, indented: what a failure saw on the screen.
screen_windows() { probe find --timeout 0 '*' '*' | sed 's/^/      /'; }
# The child windows of a window whose line matches a pattern: child_of HWND PATTERN
child_of() { probe children "$1" | grep -F -- "$2" | head -n1; }


# A test host window at X Y W H, its handle in the variable NAME (empty when it did
# not start): start_host NAME [--saver [--hidden]] X Y W H (quillo-e2e-host's options).
# Not in $(...): the program would hold its pipe.
start_host() {
  local name=$1 title="Quillomarent e2e host"
  shift
  start "$name" wine "$QUILLO_HOST" "$@"
  printf -v "$name" '%s' "$(field "$(wait_line "$name" '^hwnd=')" hwnd)"
  case " $* " in
    *" --hidden "*) return ;;  # never shown, never focused
    *" --saver "*) title="Screen Saver" ;;
  esac
  # Its late X focus would otherwise take the keyboard from a window shown after it.
  wait_x_focus "$title"
}

# to_front HWND X Y: until HWND is the foreground window, clicking at X,Y (a point on it)
# as a user would. Wine hands the foreground back to the window before one that closed
# only at times, and under load not at all.
to_front() { wait_for clicked_to_front "$@"; }
clicked_to_front() { is_foreground "$1" || { xdotool mousemove "$2" "$3" click 1 && is_foreground "$1"; }; }
is_foreground() { [ "$(field "$(probe foreground)" hwnd)" == "$1" ]; }

# wait_x_focus TITLE: until the X input focus is on a window of that title. Wine gives a
# window the X focus a little after it becomes the foreground window; keys sent before
# then go to whichever X window had it.
wait_x_focus() { wait_for has_x_focus "$1"; }
has_x_focus() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" == "$1" ]; }

# input_mark: the platform's last-input tick now, into INPUT_MARK. input_arrived: after
# input sent with xdotool, until the platform has queued it for one of its windows (the
# tick moved on). Input that reached no window of Wine's (the root window) never moves it.
input_mark() { INPUT_MARK=$(probe lastinput); }
input_moved() { [ "$(probe lastinput)" != "$INPUT_MARK" ]; }
input_arrived() { wait_for input_moved; }

# window_gone WHAT HWND: the window no longer exists (once it has gone); a failure says
# what the probe saw, and what is on the screen.
window_gone() {
  local seen status
  seen=$(probe gone --timeout "$E2E_WAIT_MS" "$2")
  status=$?
  if [ "$status" -eq 0 ]; then pass "$1"; return; fi
  fail "$1 (the probe's status $status: ${seen:-no output}); on the screen:"
  screen_windows
}

# Screenshots of the whole X screen, and their pixels.
shot() { xwd -root -silent | convert xwd:- "$1"; }

# wait_drawn FILE: until the full-screen scene shows its core in the middle of the
# screen, the screenshot in FILE. The X focus follows the saver's activation a little
# later than its window shows: keys are sent after this.
wait_drawn() {
  local w h size
  size=$(probe screen) && read -r w h <<<"$size"
  if ! [[ ${w:-} =~ ^[0-9]+$ && ${h:-} =~ ^[0-9]+$ ]]; then
    echo "the probe gave no screen size: \"$size\"" >>"$E2E_WINE_LOG"
    return 1
  fi
  wait_for core_drawn "$1" "$w" "$h"
}
core_drawn() {
  local r g b
  shot "$1"
  read -r r g b <<<"$(mean_rgb "$1" "20x20+$(($2 / 2 - 10))+$(($3 / 2 - 10))")"
  [ "$r" -gt 60 ] && [ "$g" -gt 60 ]
}
# wait_new_frame FIRST NEXT SHOOT MIN: until SHOOT NEXT (a screenshot command) gives a
# picture in which more than MIN pixels differ from FIRST: the scene moved on.
wait_new_frame() { wait_for frame_changed "$@"; }
frame_changed() {
  "$3" "$2" 2>>"$E2E_LOG" || return 1
  CHANGED=$(changed_pixels "$1" "$2")
  [ "$CHANGED" -gt "$4" ]
}

# start_full_screen NAME TAIL [PROGRAM]: starts PROGRAM (the saver by default) with TAIL
# and sets $saver to the probe line of its full-screen window once that shows. Without
# one: a failure with what is on the screen, and status 1.
start_full_screen() {
  start "$1" windows_run "${3:-$QUILLO_SCR}" "$2"
  saver=$(window WindowsScreenSaverClass "Screen Saver")
  [ -n "$saver" ] && return
  fail "$1 ($2): no window of class WindowsScreenSaverClass titled \"Screen Saver\"; on the screen:"
  screen_windows
  return 1
}
# ends_by NAME WHAT: the run NAME ended with exit code 0 after WHAT, and its window
# ($saver) is gone.
ends_by() {
  local start code
  now_ms
  start=$REPLY
  code=$(wait_exit "$1")
  expect_eq "$2 ends the saver ($(took "$start") ms) with exit code" 0 "$code"
  window_gone "$2: the saver window is gone" "$(field "$saver" hwnd)"
}
# key_ends_saver NAME WHAT KEY: once the saver has the X input focus, KEY ends it (ends_by).
key_ends_saver() {
  check "$2: the saver has the keyboard focus" wait_x_focus "Screen Saver"
  xdotool key "$3"
  ends_by "$1" "$2"
}
# The handles of every shown full-screen saver window, on one line.
saver_handles() { windows WindowsScreenSaverClass "Screen Saver" | sed -n 's/^hwnd=\([0-9]*\).*/\1/p' | paste -sd' '; }

# strip_extent DIALOG IMAGE: where the colour strip of a configuration dialog lies under
# the MainColour slider's track (TBM_GETCHANNELRECT), on a screenshot of the screen:
# "FIRST LAST ORDERED TRACK" as quillo-pixels strip measures it (its first and last
# column in thousandths of the track's width, 1 when its hues run in order from red to
# magenta, the track's width in pixels). Nothing when the track or the strip is not found.
strip_extent() {
  local channel strip left right top bottom
  channel=$(probe channel "$1" "$ID_MAIN_COLOUR" | sed -n 's/^channel=//p')
  strip=$(probe children "$1" | grep -F "style=$STYLE_STRIP" | head -n1)  # the image static
  [ -n "$channel" ] && [ -n "$strip" ] || return 1
  IFS=, read -r left _ right _ <<<"$channel"
  IFS=, read -r _ top _ bottom <<<"$(field "$strip" rect)"
  # Along the row through the strip's middle.
  "$QUILLO_PIXELS" strip "$2" $(((top + bottom) / 2)) "$left" "$right"
}

# strip_painted DIALOG: a screenshot shows the dialog's strip where the last one did,
# the extent in STRIP_SEEN.
strip_painted() {
  local previous=$STRIP_SEEN
  shot "$E2E_TMP/strip_dialog.png"
  STRIP_SEEN=$(strip_extent "$1" "$E2E_TMP/strip_dialog.png")
  [ -n "$STRIP_SEEN" ] && [ "$STRIP_SEEN" == "$previous" ]
}

# dialog_strip WHAT FILE: opens the configuration dialog, writes where its colour strip
# lies to FILE (strip_extent's "FIRST LAST ORDERED TRACK"), checks that its hues run in
# order, and closes it with Cancel.
dialog_strip() {
  local line dialog extent started
  now_ms
  started=$REPLY
  start strip_dialog probe run --timeout "$E2E_RUN_MS" "$SCR_WIN" "Quillomarent.scr /c"
  line=$(window '#32770' "Quillomarent Screen Saver")
  if [ -z "$line" ]; then
    fail "$1: no dialog \"Quillomarent Screen Saver\""
    return
  fi
  dialog=$(field "$line" hwnd)
  pass "$1: the dialog shows ($(took "$started") ms after the start)"
  # Painted: two screenshots in a row show the same strip.
  STRIP_SEEN=""
  wait_for strip_painted "$dialog"
  extent=$STRIP_SEEN
  echo "$extent" >"$2"
  if [ -n "$extent" ]; then
    pass "$1: the strip spans $(cut -d' ' -f1-2 <<<"$extent") thousandths of the slider's $(cut -d' ' -f4 <<<"$extent") px track"
    expect_eq "$1: the strip's hues in order" 1 "$(cut -d' ' -f3 <<<"$extent")"
  else
    fail "$1: no track rectangle, or no lit strip on the screenshot"
  fi
  probe command "$dialog" "$ID_CANCEL"
  expect_eq "$1: Cancel closes the dialog" "exit 1" "$(wait_line strip_dialog '^exit\|^timeout')"
}

# nested_session NAME SCRIPT [VAR=VALUE...]: runs SCRIPT REPORT_DIR inside a nested
# session of its own (tools/wine-session: its own prefix and Xvfb), with the variables
# given. The script writes its prefix and Xvfb there; afterwards nothing of that session
# may be left. The report folder is $E2E_TMP/NAME.
nested_session() {
  local name=$1 script=$2 report="$E2E_TMP/$1" session status nested_prefix nested_xvfb nested_xephyr left
  shift 2
  [ -x "${QUILLO_WINE_SESSION:-}" ] || { fail "QUILLO_WINE_SESSION does not name tools/wine-session"; return; }
  mkdir -p "$report"
  : >"$report.log"
  env "$@" "$QUILLO_WINE_SESSION" bash "$script" "$report" >"$report.log" 2>&1 </dev/null &
  session=$!
  # Its lines as they come, so that a run ended by the test's timeout shows where the
  # nested session stood. tail reads a file, so no program the session leaves running can
  # hold this script's output open; it ends once the session has, after its last lines.
  tail -n +1 -s 0.2 -f --pid="$session" "$report.log" | sed -u 's/^/  nested: /'
  wait "$session"
  status=$?
  expect_eq "the nested session's checks" 0 "$status"

  nested_prefix=$(cat "$report/prefix" 2>/dev/null)
  nested_xvfb=$(cat "$report/xvfb" 2>/dev/null)
  nested_xephyr=$(cat "$report/xephyr" 2>/dev/null)
  [ -n "$nested_xephyr" ] && check "the nested Xephyr ($nested_xephyr) has ended" bash -c "! kill -0 $nested_xephyr 2>/dev/null"
  if [ -n "$nested_prefix" ] && [ -n "$nested_xvfb" ]; then
    echo "$nested_prefix $nested_xvfb" >>"$E2E_STATE/nested-sessions"
    check "the nested Xvfb ($nested_xvfb) has ended" bash -c "! kill -0 $nested_xvfb 2>/dev/null"
    left=$(prefix_processes "$nested_prefix" 'wine|\.exe|\.scr' | tr '\n' ' ')
    expect_eq "processes of the nested prefix left running" "" "$left"
    check "the nested prefix is removed" test ! -e "$nested_prefix"
  else
    fail "the nested session did not report its prefix and Xvfb"
  fi
}
# The first lines of a nested session's script: where nested_session finds its prefix,
# Xvfb and Xephyr (with several monitors).
report_nested_session() {
  echo "$WINEPREFIX" >"$1/prefix"
  echo "${QUILLO_XVFB_PID:-}" >"$1/xvfb"
  echo "${QUILLO_XEPHYR_PID:-}" >"$1/xephyr"
}

# Live processes of a Wine prefix whose command line matches a pattern: PREFIX PATTERN.
# Only Wine's own (its loader or server): a test outside the pool's sessions, such as the
# package build, inherits the first session's WINEPREFIX and may name the saver too.
prefix_processes() {
  local pid
  for pid in $(pgrep -f -- "$2"); do
    [ "$pid" == "$$" ] && continue
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) =~ /wine(64)?(-preloader)?$|/wineserver(64)?$ ]] || continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$1" || continue
    grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null && continue
    echo "$pid"
  done
}

# Processes of this session's prefix whose command line matches a pattern.
session_processes() { prefix_processes "$WINEPREFIX" "$1"; }

e2e_finish() {
  local status=$? pid
  [ "$status" -eq 0 ] || fail "the script ended with status $status"
  stop_started TERM
  # Programs started through the probe are grandchildren: end those of this prefix too.
  for pid in $(session_processes 'Quillomarent\.scr|quillo-e2e-(host|probe)'); do
    fail "left running: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    kill "$pid" 2>/dev/null
  done
  # Only this script's own children: the session's Xvfb is not one of them.
  wait 2>/dev/null
  end_script "wine's output" wine_output
}
# Wine's own lines, without its complaints about the missing 32-bit half.
wine_output() {
  grep -v -e 'wine32 is missing' -e 'multiarch needs' -e 'dpkg --add-arch' -e 'apt-get install wine32' \
    -e '^execute "dpkg' "$E2E_WINE_LOG" | tail -n 20
}
trap e2e_finish EXIT
trap 'exit 130' INT TERM

# Drives a configuration dialog that the run NAME (the probe's `run`) opens: checks its
# owner, optionally moves the MainColour slider, presses a button ($ID_OK or $ID_CANCEL)
# and checks that the run ends with exit code 1.
#   dialog_row NAME WHAT EXPECTED_OWNER BUTTON [COLOUR_POSITION]
dialog_row() {
  local name=$1 what=$2 owner=$3 button=$4 position=${5:-} line dialog
  line=$(window '#32770' "Quillomarent Screen Saver")
  if [ -z "$line" ]; then
    fail "$what: no dialog \"Quillomarent Screen Saver\""
    return
  fi
  dialog=$(field "$line" hwnd)
  expect_eq "$what: the dialog's owner" "$owner" "$(field "$line" owner)" || screen_windows
  [ -n "$position" ] && expect_eq "$what: the MainColour slider moved" "pos=$position" \
    "$(probe setpos "$dialog" "$ID_MAIN_COLOUR" "$position")"
  probe command "$dialog" "$button"
  expect_eq "$what: closed with button $button" "exit 1" "$(wait_line "$name" '^exit\|^timeout')"
  window_gone "$what: the dialog is gone" "$dialog"
}
