#!/bin/sh
# quillomarent PROGRAM: the program reads the settings file for the Wayland saver and the
# idle watcher, never for an X11 target. A bad line's one warning shows, or does not,
# before each run ends for want of a display (no compositor and no X server are needed).
set -u
prog=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/quillomarent"
printf 'delay = 20000\ndealy = 5\n' >"$dir/quillomarent/quillomarent.conf"
warning="quillomarent: $dir/quillomarent/quillomarent.conf:2: unknown setting 'dealy'; the line is ignored"
status=0
# WANT (the times the warning shows) ARGS...
check() {
  want=$1
  shift
  out=$(env -u DISPLAY -u XDG_RUNTIME_DIR XDG_CONFIG_HOME="$dir" WAYLAND_DISPLAY=quillo-none "$prog" "$@" 2>&1 >/dev/null)
  got=$(printf '%s\n' "$out" | grep -cxF "$warning")
  if [ "$got" != "$want" ]; then
    echo "FAIL: quillomarent $*: the warning $got times, expected $want; stderr: $out"
    status=1
  fi
}
check 1 --wayland
check 1 --idle 5
check 1
check 0 --root --display bogus
check 0 --window --display bogus
check 0 --window-id 0x400001 --display bogus
[ "$status" = 0 ] && echo "the Wayland saver and the watcher read the file, the X11 targets do not"
exit "$status"
