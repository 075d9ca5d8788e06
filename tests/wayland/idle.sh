#!/usr/bin/env bash
# The saver as an idle daemon runs it: `swayidle -w timeout 1 'quillomarent --wayland'`
# under headless sway starts it after a second without input (found on PATH), and a
# key typed with wtype ends it with exit code 0.
. "$(dirname "$0")/lib.sh"
command -v swayidle >/dev/null || { echo "swayidle is not installed (tools/install-deps installs it)"; exit 1; }
start_sway sway "$TWO_OUTPUTS"

mkdir -p "$E2E_TMP/bin"
ln -s "$QUILLO_HACK" "$E2E_TMP/bin/quillomarent"
# The command's shell notes each saver's exit code; its own process id goes first, so
# the saver it starts can be found as its child.
start idle env PATH="$E2E_TMP/bin:$PATH" swayidle -w timeout 1 \
  "quillomarent --wayland --main-colour 85; echo \$? >>'$E2E_TMP/idle.rc'"
# The savers under the daemon: children of its command's shell.
savers() { local sh; for sh in $(pgrep -P "$(pid_of idle)"); do pgrep -P "$sh"; done; }
on_exit 'for p in $(savers); do kill -KILL "$p" 2>/dev/null; done'
has_saver() { [ -n "$(savers)" ]; }

if wait_for has_saver && wait_for sphere_on HEADLESS-1 480 270 && wait_for sphere_on HEADLESS-2 640 360; then
  pass "after a second of idle the saver runs and draws on both outputs"
  saver_pid=$(savers)
  check "it runs as quillomarent --wayland" grep -q -- '--wayland' "/proc/$saver_pid/cmdline"
  # Headless sway has no keyboard until wtype makes one, and a key that comes before the
  # saver has bound the new keyboard reaches nobody: a key again until one ends it.
  key_ends() { wtype x; [ -s "$E2E_TMP/idle.rc" ]; }
  wait_for key_ends
  expect_eq "a key ends it: exit code" 0 "$(head -n1 "$E2E_TMP/idle.rc" 2>/dev/null)"
else
  fail "the idle daemon never started a saver that drew"
fi
kill -TERM "$(pid_of idle)"
[ "$(wait_exit idle)" != running ] || fail "swayidle did not end on SIGTERM"
