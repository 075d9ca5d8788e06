#!/usr/bin/env bash
# What the Wayland saver refuses, each with exit code 1 and one line on stderr naming
# the step: bad flags (pointing to --help), no WAYLAND_DISPLAY, sockets it cannot reach
# (missing, refused, another user's: the path tried and the system's reason), no
# XDG_RUNTIME_DIR (one line, the library's own kept off stderr), names with control
# characters (escaped), a socket that accepts and never answers (given up after a few
# seconds), and a compositor whose clients get no EGL (glvnd finding no EGL vendor, and
# Mesa's EGL finding no driver). Nothing is drawn on the outputs.
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

for args in "--bogus" "--coverage nan" "--delay -5" "--frames 0" "stray"; do
  # shellcheck disable=SC2086
  refused "flags '$args'" "^quillomarent: .*; see --help$" "$QUILLO_HACK" --wayland $args
done
refused "no WAYLAND_DISPLAY" "^quillomarent: WAYLAND_DISPLAY is not set: no Wayland compositor to run on$" \
  env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$QUILLO_HACK" --wayland
refused "an empty WAYLAND_DISPLAY" "^quillomarent: WAYLAND_DISPLAY is not set" \
  env WAYLAND_DISPLAY= "$QUILLO_HACK" --wayland

# Sockets of our own beside sway's: one bound and closed (nobody listens: refused), one
# that accepts and never writes a byte.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/wayland-refusing"
start silent python3 -c 'import signal, socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(4)
held = [s.accept() for _ in range(4)]
signal.pause()' "$XDG_RUNTIME_DIR/wayland-silent"
wait_for test -S "$XDG_RUNTIME_DIR/wayland-silent" || fail "the silent socket never appeared"
# Another user's socket: as root, in a folder only root may enter, tried as the
# compositor's user; otherwise one of ours that we may not write to.
mkdir -m 700 "$E2E_TMP/private-run"
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$E2E_TMP/private-run/wayland-1"
as_other=("${as_user[@]}")
[ ${#as_other[@]} -gt 0 ] || chmod 000 "$E2E_TMP/private-run/wayland-1"

run_dir=$XDG_RUNTIME_DIR
cases=(
  # description | environment | expected line
  "a display nobody serves|WAYLAND_DISPLAY=wayland-99|^quillomarent: cannot connect to the Wayland display at $run_dir/wayland-99: No such file or directory\$"
  "a socket nobody listens on|WAYLAND_DISPLAY=wayland-refusing|^quillomarent: cannot connect to the Wayland display at $run_dir/wayland-refusing: Connection refused\$"
  "an absolute name|WAYLAND_DISPLAY=$run_dir/wayland-98|^quillomarent: cannot connect to the Wayland display at $run_dir/wayland-98: No such file or directory\$"
  "no XDG_RUNTIME_DIR|-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-1|^quillomarent: XDG_RUNTIME_DIR is not set: no folder to find the Wayland display 'wayland-1' in\$"
  "a relative XDG_RUNTIME_DIR|XDG_RUNTIME_DIR=run WAYLAND_DISPLAY=wayland-1|^quillomarent: XDG_RUNTIME_DIR 'run' is not an absolute path"
  "control characters in the name|WAYLAND_DISPLAY=wayland-$(printf '\033')[2J$(printf '\001')x|^quillomarent: cannot connect to the Wayland display at $run_dir/wayland-\\\\x1b\\[2J\\\\x01x: No such file or directory\$"
  "a socket that never answers|WAYLAND_DISPLAY=wayland-silent|^quillomarent: reading the compositor's globals: the Wayland compositor did not answer within 5 seconds\$"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what environment pattern <<<"$row"
  # shellcheck disable=SC2086
  refused "$what" "$pattern" env $environment "$QUILLO_HACK" --wayland
done
refused "another user's socket" \
  "^quillomarent: cannot connect to the Wayland display at $E2E_TMP/private-run/wayland-1: Permission denied\$" \
  "${as_other[@]}" env XDG_RUNTIME_DIR="$E2E_TMP/private-run" WAYLAND_DISPLAY=wayland-1 "$QUILLO_HACK" --wayland
kill -TERM "$(pid_of silent)"
wait_exit silent >/dev/null
# An empty folder of vendor files: glvnd has no EGL implementation to offer.
mkdir "$E2E_TMP/no-vendors"
refused "no EGL implementation" "^quillomarent: no EGL display for the Wayland connection (EGL error 0x[0-9a-f]*)$" \
  env __EGL_VENDOR_LIBRARY_DIRS="$E2E_TMP/no-vendors" "$QUILLO_HACK" --wayland
# Mesa's own warnings about the missing driver are quieted: the line counted is ours.
refused "EGL without a driver for this display" "^quillomarent: cannot initialise EGL on the Wayland display (EGL error 0x[0-9a-f]*)$" \
  env LIBGL_DRIVERS_PATH="$E2E_TMP/no-vendors" EGL_LOG_LEVEL=fatal "$QUILLO_HACK" --wayland

for output in HEADLESS-1 HEADLESS-2; do
  grab "$output" "$E2E_TMP/$output.png"
  expect_eq "nothing drawn on $output" "" "$(drawn_box "$E2E_TMP/$output.png" | grep -v '^1 1 ')"
done
