# Sourced by the hack's end-to-end scripts. From CTest: QUILLO_HACK (the built hack),
# QUILLO_WINDOW (quillo-x11-window), QUILLO_PIXELS (quillo-pixels) and QUILLO_RENDER
# (quillomarent-render).
#
# `start_x [Xvfb arguments]` starts a private Xvfb (never a fixed display number, never
# reset), waits until it takes a connection and sets DISPLAY; `start NAME CMD...` runs a program in the background. At exit every
# program a script started, every Xvfb and every process matching $E2E_REAP (a pgrep -f
# pattern, for grandchildren such as the daemon's hacks) is ended, whatever happened, and
# a script that left one running fails.
set -u

for var in QUILLO_HACK QUILLO_WINDOW QUILLO_PIXELS; do
  [ -x "${!var:-}" ] || { echo "$var does not name a program: '${!var:-}'" >&2; exit 1; }
done

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-x11.XXXXXX")
E2E_LOG="$E2E_TMP/stderr.log"
E2E_FAILURES=0
E2E_NAMES=()
E2E_CLEANUPS=()
E2E_XVFB_PIDS=()
E2E_REAP=""
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e_common.sh"

# start_x SCREEN_ARGS...: a private Xvfb; its display in DISPLAY (":N").
start_x() {
  local fd_file="$E2E_TMP/display.$RANDOM" pid
  Xvfb -displayfd 3 "${XVFB_ARGS[@]}" "$@" 3>"$fd_file" >>"$E2E_TMP/xvfb.log" 2>&1 </dev/null &
  pid=$!
  E2E_XVFB_PIDS+=("$pid")
  wait_for test -s "$fd_file" || { fail "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"; exit 1; }
  export DISPLAY=":$(head -n1 "$fd_file")"
  wait_for x_ready "$DISPLAY" || { fail "Xvfb on $DISPLAY takes no connection: $(tail -n 3 "$E2E_TMP/xvfb.log")"; exit 1; }
}

# open_window W H [--single-buffered]: a window of another process (quillo-x11-window),
# its id in WIN_ID; when none opened, WIN_ID is empty and the cause is a failure. One at
# a time: close_window ends it before the next. tell_window LINE: a command, and its
# answer. Named pipes, not a coproc: bash reaps a finished coproc asynchronously and can
# then unset the variables of the next one started under the same name.
E2E_WINDOWS=0
open_window() {
  local end status=running
  deadline "$E2E_WAIT"
  end=$REPLY
  # A loaded X server now and then refuses a connection (the window program's exit 4): it
  # is started again. A window never got must not turn into a failure of the hack run
  # next, which an empty id sends to the root window.
  while :; do
    start_window "$end" "$@"
    [ -n "$WIN_ID" ] && return 0
    kill -0 "$WIN_KEEP" 2>/dev/null || { wait "$WIN_KEEP"; status=$?; }
    close_window
    [ "$status" == 4 ] && ! passed "$end" || break
    status=running
  done
  fail "quillo-x11-window $* opened no window ($status): $(tail -n 2 "$E2E_TMP/window$E2E_WINDOWS.err")"
  return 1
}
# start_window END ARGS...: one window program; WIN_ID once it answers, empty when it
# exits first or END passes.
start_window() {
  WIN_ID=""
  E2E_WINDOWS=$((E2E_WINDOWS + 1))
  local end=$1 to="$E2E_TMP/window$E2E_WINDOWS.in" from="$E2E_TMP/window$E2E_WINDOWS.out" line="" part=""
  shift
  mkfifo "$to" "$from"
  "$QUILLO_WINDOW" "$@" <"$to" >"$from" 2>"$E2E_TMP/window$E2E_WINDOWS.err" &
  WIN_KEEP=$!
  on_exit "kill $WIN_KEEP 2>/dev/null"
  # Read-write opens never block, so a window program that fails to start cannot hang
  # the script; the reads' timeouts cover it, and its exit ends the wait.
  exec {WIN_TO}<>"$to" {WIN_FROM}<>"$from"
  # A read that times out keeps what it has read of the line in `part`, and the next read
  # goes on after it: the pieces make the line.
  until read -t 0.1 -r part <&"$WIN_FROM"; do
    line+=$part
    kill -0 "$WIN_KEEP" 2>/dev/null || return 0
    passed "$end" && return 0
  done
  line+=$part
  WIN_ID=${line#window=}
}
tell_window() {
  local reply=""
  echo "$1" >&"$WIN_TO"
  read -t "$E2E_WAIT" -r reply <&"$WIN_FROM"
  echo "$reply"
}
# Ended by a signal, not by the end of its input: every program started after
# open_window inherits the pipes, so a hack still running would keep that input open and
# this wait would never end.
close_window() {
  exec {WIN_TO}>&- {WIN_FROM}<&-
  kill "$WIN_KEEP" 2>/dev/null
  wait "$WIN_KEEP" 2>/dev/null || true  # its status is the signal's
}

# hack NAME ARGS...: the hack in the background as `start NAME` runs it.
hack() { start "$1" "$QUILLO_HACK" "${@:2}"; }
# hack_ended NAME ARGS...: the hack in the background, its pid in $E2E_TMP/NAME.hack,
# its stderr in NAME.err and, once it has ended, how in NAME.out: "signal N" or
# "exit N" (a shell's status cannot tell a death by SIGTERM from exit code 143). `hack_end
# NAME` prints that line once it has ended, or "running". Returns once the hack runs.
hack_ended() {
  start "$1" perl -e '
    my ($pidfile, $errfile, @command) = @ARGV;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
      open(STDERR, ">", $errfile) or die "$errfile: $!";
      exec { $command[0] } @command or exit 127;
    }
    open(my $f, ">", "$pidfile.part") or die; print $f "$pid\n"; close $f; rename("$pidfile.part", $pidfile);
    waitpid($pid, 0);
    print(($? & 127) ? "signal " . ($? & 127) . "\n" : "exit " . ($? >> 8) . "\n");' \
    "$E2E_TMP/$1.hack" "$E2E_TMP/$1.err" "$QUILLO_HACK" "${@:2}"
  on_exit "running $1 && kill -KILL \$(cat '$E2E_TMP/$1.hack') 2>/dev/null"
  # Until the child is the hack itself, not the wrapper that forked it.
  wait_for exec_done "$1"
}
exec_done() {
  [ -s "$E2E_TMP/$1.hack" ] && [ "$(readlink "/proc/$(cat "$E2E_TMP/$1.hack")/exe")" == "$(readlink -f "$QUILLO_HACK")" ]
}
hack_end() {
  [ "$(wait_exit "$1")" == running ] && { echo running; return; }
  cat "$E2E_TMP/$1.out"
}

# Screenshots: shot FILE [SCREEN] of a whole screen, shot_window FILE WINDOW of one window.
shot() { xwd -root -silent -display "${DISPLAY%.*}.${2:-0}" | convert xwd:- "$1"; }
shot_window() { xwd -id "$2" -silent | convert xwd:- "$1"; }
# wait_still FILE WINDOW: waits until two screenshots of WINDOW in a row are equal (a
# --frames run holding its last frame) and not black; the last in FILE. A run still
# drawing at its full rate never gives two equal ones.
wait_still() {
  shot_window "$1" "$2" && wait_for held_still "$1" "$2"
}
held_still() {
  local next="${1%.png}.next.png"
  shot_window "$next" "$2" || return 1
  if [ "$(changed_pixels "$1" "$next")" == 0 ] && [ "$(lit_percent "$1")" -gt 0 ]; then
    return 0
  fi
  mv "$next" "$1"
  return 1
}

# build_deb UMASK DIR: the Debian package as packaging/debian/build-deb builds it from
# this build tree under that umask, its path in DEB; a failure ends the script.
build_deb() {
  (umask "$1" && "$QUILLO_SOURCE/packaging/debian/build-deb" "$QUILLO_BUILD" "$2") >"$E2E_TMP/build-deb.log" 2>&1 ||
    { fail "build-deb under umask $1: $(tail -n 5 "$E2E_TMP/build-deb.log")"; exit 1; }
  DEB=$(ls "$2"/quillomarent_*_*.deb 2>/dev/null | head -n1)
  [ -n "$DEB" ] || { fail "build-deb wrote no quillomarent_*.deb in $2"; exit 1; }
}
# in_root ROOT DPKG_ARGS...: dpkg on a root of its own with its own database (made on
# first use), never the machine's; no root needed. Its output goes to dpkg.log.
in_root() {
  local root=$1
  shift
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  [ -e "$root/var/lib/dpkg/status" ] || : >"$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-not-root --log=/dev/null "$@" >>"$E2E_TMP/dpkg.log" 2>&1
}

# saver_user HOME: as root, the unprivileged user that screen-saver daemons run as
# (created once), given HOME, and in DAEMON_AS the command prefix that runs as it; as
# any other user, an empty prefix.
saver_user() {
  local user=quillo-saver
  DAEMON_AS=()
  [ "$(id -u)" -eq 0 ] || return 0
  # Two scripts at once must not both create the user.
  (flock 9; id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user") \
    9>/tmp/quillo-saver-user.lock || { fail "cannot create the user $user"; exit 1; }
  chown -R "$user" "$1"
  DAEMON_AS=(runuser -u "$user" --)
}
# start_daemon HOME [NAME=VALUE...]: XScreenSaver's daemon on DISPLAY with that HOME
# (and those variables), --verbose so that it says what it forks, its lines in E2E_LOG;
# returns once it answers. The daemon refuses root, so as root it runs as an
# unprivileged user that this creates once and that gets HOME. daemon_tree: the
# processes under it (its graphics helpers and their hacks), ended at exit by process id.
start_daemon() {
  local home=$1
  shift
  saver_user "$home"
  start daemon "${DAEMON_AS[@]}" env DISPLAY="$DISPLAY" HOME="$home" "$@" xscreensaver --no-splash --verbose
  on_exit 'for p in $(daemon_tree); do kill -KILL "$p" 2>/dev/null; done'
  wait_for xscreensaver-command -time >/dev/null 2>&1 ||
    { fail "the daemon did not answer: $(tail -n 5 "$E2E_LOG")"; exit 1; }
}
daemon_tree() { descendants "$(cat "$E2E_TMP/daemon.pid" 2>/dev/null)" | tr '\n' ' '; }
# daemon_failures PROGRAM: the daemon's lines on children that ended abnormally, those
# that name PROGRAM (the hack; the daemon names a child by its command's first word)
# first, then "|", then the rest: its own helpers', such as the GL visual probe that
# it falls back from.
daemon_failures() {
  local all
  all=$(grep -a 'exited abnormally' "$E2E_LOG")
  echo "$(grep -a -F "($1)" <<<"$all")|$(grep -a -v -F "($1)" <<<"$all")"
}

x11_finish() {
  local status=$? pid
  [ "$status" -eq 0 ] || fail "the script ended with status $status"
  stop_started KILL
  if [ -n "$E2E_REAP" ]; then
    for pid in $(pgrep -f -- "$E2E_REAP"); do
      [ "$pid" == "$$" ] && continue
      fail "left running: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
      kill -KILL "$pid" 2>/dev/null
    done
  fi
  for pid in "${E2E_XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  # Only this script's own children, so this cannot hang on anything else.
  wait 2>/dev/null
  end_script "programs' stderr" tail -n 20 "$E2E_LOG"
}
trap x11_finish EXIT
trap 'exit 130' INT TERM

# The flags the hack's usage text (the first line of --help) names, one a line, sorted.
usage_flags() {
  "$QUILLO_HACK" --help | head -n 1 | grep -o -- '--[a-z][a-z-]*' | sort -u
}
