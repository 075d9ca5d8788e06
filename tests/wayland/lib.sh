# Sourced by the Wayland saver's end-to-end scripts. From CTest: QUILLO_HACK (the built
# quillomarent), QUILLO_POINTER (quillo-wayland-pointer) and QUILLO_RENDER
# (quillomarent-render).
#
# `start_sway NAME OUTPUT_LINES` starts a private headless sway (pixman renderer, no input
# devices, its own XDG_RUNTIME_DIR) and points WAYLAND_DISPLAY and SWAYSOCK at it;
# `start_weston NAME W H` the same with weston's headless back end, `start_kwin` and
# `start_mutter` the same with KDE's and GNOME's compositors (below). sway refuses root,
# so as root the compositors run as an unprivileged user created here once; the
# clients (the saver, grim, wtype, swaymsg) connect to its socket as this script's user.
# At exit every program the script started and every compositor is ended by process id.
set -u

for var in QUILLO_HACK QUILLO_POINTER QUILLO_PIXELS; do
  [ -x "${!var:-}" ] || { echo "$var does not name a program: '${!var:-}'" >&2; exit 1; }
done
for tool in sway swaymsg grim wtype; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps installs it)"; exit 1; }
done

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-wayland.XXXXXX")
E2E_LOG="$E2E_TMP/stderr.log"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e_common.sh"
# The compositor's user reaches its configuration through here.
chmod 755 "$E2E_TMP"
# The saver's and the watcher's settings file: none unless a script writes one, whatever
# the user running the tests keeps in ~/.config.
export XDG_CONFIG_HOME="$E2E_TMP/config"

as_user=()
compositor_user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  compositor_user=quillo-wayland
  # Two scripts at once must not both create the user.
  (flock 9; id "$compositor_user" >/dev/null 2>&1 ||
     useradd --system --no-create-home --shell /usr/sbin/nologin "$compositor_user") 9>/tmp/quillo-wayland-user.lock ||
    { fail "cannot create the user $compositor_user"; exit 1; }
  as_user=(runuser -u "$compositor_user" --)
fi

E2E_COMPOSITORS=()  # "NAME" of each compositor start_sway or start_weston began

# runtime_dir NAME: a fresh XDG_RUNTIME_DIR for the compositor NAME, mode 700, owned
# by its user, into REPLY.
runtime_dir() {
  REPLY="$E2E_TMP/$1-run"
  mkdir -m 700 "$REPLY"
  chown "$compositor_user" "$REPLY"
}
socket_of() { ls "$1" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n1; }
has_socket() { [ -n "$(socket_of "$1")" ]; }

# start_sway NAME CONFIG_LINES: the compositor NAME with those lines as its whole
# configuration and two headless outputs (SWAY_OUTPUTS another count); WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and SWAYSOCK name it afterwards.
start_sway() {
  local name=$1 run
  printf '%s\n' "$2" >"$E2E_TMP/$name.conf"
  runtime_dir "$name"
  run=$REPLY
  start "$name" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP" XDG_RUNTIME_DIR="$run" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="${SWAY_OUTPUTS:-2}" WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$E2E_TMP/$name.conf"
  E2E_COMPOSITORS+=("$name")
  wait_for has_socket "$run" || { fail "sway did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
  wait_for bash -c "ls '$run'/sway-ipc.*.sock >/dev/null 2>&1" || { fail "sway's IPC socket did not appear"; exit 1; }
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(socket_of "$run")
  SWAYSOCK=$(ls "$run"/sway-ipc.*.sock)
  export SWAYSOCK
  wait_for swaymsg -t get_outputs >/dev/null 2>&1 || { fail "sway does not answer on its IPC socket"; exit 1; }
}

# start_weston NAME W H: weston's headless back end, pixman, one W x H output.
start_weston() {
  local name=$1 run
  runtime_dir "$name"
  run=$REPLY
  start "$name" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$E2E_TMP" XDG_RUNTIME_DIR="$run" \
    weston --backend=headless-backend.so --use-pixman --width="$2" --height="$3" --socket=wayland-1 --idle-time=0 --debug
  E2E_COMPOSITORS+=("$name")
  wait_for has_socket "$run" || { fail "weston did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1
  unset SWAYSOCK
}

# GNOME: mutter 43, which has no layer shell, so the saver takes its fullscreen
# fallback there.
# - `mutter --headless --wayland --virtual-monitor WxH` (once per monitor), on a
#   session bus of its own, as for KWin.
# - Input: its D-Bus API org.gnome.Mutter.RemoteDesktop (a session, then
#   NotifyKeyboardKeycode); mutter ends the session when the connection that made it
#   goes, so mutter_keys.py keeps one open. The first key of a new session may be lost,
#   as with any new virtual device.
# - Pictures: headless mutter has only org.gnome.Mutter.ScreenCast, which needs a
#   PipeWire daemon (org.gnome.Shell.Screenshot is gnome-shell's, not mutter's), so
#   `start_mutter_nested` runs mutter as a window on an Xvfb of its own instead, one
#   dummy monitor beside the other, and the Xvfb's root window is the picture.
#
# mutter_bus NAME HOME RUN: a session bus for the compositor NAME, its socket in its
# runtime folder RUN, its address in MUTTER_BUS.
mutter_bus() {
  MUTTER_BUS="unix:path=$3/bus"
  start "$1-bus" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$2" dbus-daemon --session --nofork --address="$MUTTER_BUS"
  E2E_COMPOSITORS+=("$1-bus")
  wait_for test -S "$3/bus" || { fail "the session bus for $1 did not start"; exit 1; }
}
# mutter_home NAME: a HOME its user can write (settings, dconf), into REPLY.
mutter_home() {
  REPLY="$E2E_TMP/$1-home"
  mkdir -p "$REPLY"
  chown "$compositor_user" "$REPLY"
}
# start_mutter NAME W H COUNT: headless, COUNT virtual monitors of W x H.
start_mutter() {
  local name=$1 run home monitors=() i
  command -v mutter >/dev/null || { fail "mutter is not installed (tools/install-deps installs it)"; exit 1; }
  for ((i = 0; i < $4; i++)); do monitors+=(--virtual-monitor "${2}x$3"); done
  mutter_home "$name"
  home=$REPLY
  runtime_dir "$name"
  run=$REPLY
  mutter_bus "$name" "$home" "$run"
  start "$name" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" \
    DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" mutter --headless --wayland --no-x11 --wayland-display wayland-1 "${monitors[@]}"
  E2E_COMPOSITORS+=("$name")
  wait_for has_socket "$run" || { fail "mutter did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1 MUTTER_BUS
  unset SWAYSOCK
}
# start_mutter_nested NAME W H COUNT: mutter in a window on a private Xvfb, COUNT dummy
# monitors of W x H pixels side by side (MUTTER_SCALE their whole scale, 1 when unset);
# MUTTER_X names the Xvfb.
start_mutter_nested() {
  local name=$1 run home
  command -v Xvfb >/dev/null || { fail "Xvfb is not installed (tools/install-deps installs it)"; exit 1; }
  # -displayfd: the server picks a free display and writes its number when it listens.
  start "$name-x" Xvfb -displayfd 1 -screen 0 "$(($2 * $4))x$3x24" -nolisten tcp
  E2E_COMPOSITORS+=("$name-x")
  wait_for test -s "$E2E_TMP/$name-x.out" || { fail "Xvfb did not start"; exit 1; }
  MUTTER_X=:$(head -n1 "$E2E_TMP/$name-x.out")
  mutter_home "$name"
  home=$REPLY
  runtime_dir "$name"
  run=$REPLY
  mutter_bus "$name" "$home" "$run"
  start "$name" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" DISPLAY="$MUTTER_X" \
    DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" MUTTER_DEBUG_NUM_DUMMY_MONITORS="$4" MUTTER_DEBUG_DUMMY_MODE_SPECS="${2}x$3" \
    ${MUTTER_SCALE:+MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$MUTTER_SCALE"} \
    mutter --nested --wayland --no-x11 --wayland-display wayland-1
  E2E_COMPOSITORS+=("$name")
  wait_for has_socket "$run" || { fail "nested mutter did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1 MUTTER_X
  unset SWAYSOCK
}
# mutter_grab FILE: the nested mutter's whole window, every monitor side by side.
mutter_grab() { DISPLAY=$MUTTER_X import -window root "$1" 2>>"$E2E_LOG" && convert "$1" -alpha off "$1"; }
# mutter_keys_open: mutter_keys.py started; mutter_key then types one key and waits
# for mutter to have taken it.
mutter_keys_open() {
  local line=""
  mkfifo "$E2E_TMP/keys.in" "$E2E_TMP/keys.out"
  chmod 666 "$E2E_TMP/keys.in" "$E2E_TMP/keys.out"
  "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" /usr/bin/python3 \
    "$(dirname "${BASH_SOURCE[0]}")/mutter_keys.py" <"$E2E_TMP/keys.in" >"$E2E_TMP/keys.out" 2>>"$E2E_LOG" &
  KEYS_PID=$!
  on_exit "kill $KEYS_PID 2>/dev/null"
  exec {KEYS_TO}<>"$E2E_TMP/keys.in" {KEYS_FROM}<>"$E2E_TMP/keys.out"
  read -t "$E2E_WAIT" -r line <&"$KEYS_FROM"
  [ "$line" == ready ] || fail "mutter's remote-desktop session did not start: '$line'"
}
mutter_key() {
  local reply=""
  echo key >&"$KEYS_TO"
  read -t "$E2E_WAIT" -r reply <&"$KEYS_FROM"
  [ "$reply" == ok ]
}

# KDE: KWin 5.27, `kwin_wayland --virtual`, which offers the layer shell.
# - /usr/bin/kwin_wayland carries the file capability cap_sys_resource, which a
#   container may refuse ("Operation not permitted"): a copy without it runs.
# - It needs a session bus: a dbus-daemon of its own, started beside it.
# - Pictures: its D-Bus interface org.kde.KWin.ScreenShot2 (CaptureScreen by output
#   name, Virtual-0, Virtual-1, ...; the pixels come back through a pipe), with
#   KWIN_COMPOSE=O2 (with Q there is none) and KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1;
#   kwin_screenshot.py asks, as the compositor's user on its bus.
# - Input: no wtype (no virtual-keyboard protocol); its fake-input protocol, which it
#   offers only to a program whose desktop entry (found by the program's path) lists
#   org_kde_kwin_fake_input under X-KDE-Wayland-Interfaces, and it reads that path from
#   /proc, so QUILLO_KWIN_KEY runs as the compositor's user.
#
# start_kwin NAME W H COUNT: COUNT outputs of W x H pixels side by side (KWIN_SCALE their
# scale, 1 when unset); WAYLAND_DISPLAY and XDG_RUNTIME_DIR name it afterwards, KWIN_BUS
# its session bus.
start_kwin() {
  local name=$1 run home kwin
  kwin=$(command -v kwin_wayland) || { fail "kwin_wayland is not installed (tools/install-deps installs it)"; exit 1; }
  runtime_dir "$name"
  run=$REPLY
  # Its settings, caches and the key client's desktop entry, written by its user.
  home="$E2E_TMP/$name-home"
  mkdir -p "$home/.local/share/applications" "$home/.config" "$home/.cache" "$E2E_TMP/$name-bin"
  cat >"$home/.local/share/applications/quillo-kwin-key.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=quillo-kwin-key
Exec=$(realpath "$QUILLO_KWIN_KEY")
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
  chown -R "$compositor_user" "$home"
  cp "$kwin" "$E2E_TMP/$name-bin/kwin_wayland"
  chmod 755 "$E2E_TMP/$name-bin" "$E2E_TMP/$name-bin/kwin_wayland"
  KWIN_BUS="unix:path=$run/bus"
  start "$name-bus" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" \
    dbus-daemon --session --nofork --address="$KWIN_BUS"
  E2E_COMPOSITORS+=("$name-bus")
  wait_for test -S "$run/bus" || { fail "the session bus for $name did not start"; exit 1; }
  start "$name" "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" \
    DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" KWIN_COMPOSE=O2 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$E2E_TMP/$name-bin/kwin_wayland" --virtual --output-count "$4" --width "$2" --height "$3" --socket wayland-1 \
    ${KWIN_SCALE:+--scale "$KWIN_SCALE"}
  E2E_COMPOSITORS+=("$name")
  wait_for has_socket "$run" || { fail "kwin did not start: $(tail -n 3 "$E2E_LOG")"; exit 1; }
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-1 KWIN_BUS
  unset SWAYSOCK
  wait_for kwin_grab Virtual-0 "$E2E_TMP/kwin-first.png" || { fail "kwin's screenshot service did not answer"; exit 1; }
}
# kwin_grab OUTPUT FILE: the output's pixels as KWin shows them, at its full size.
kwin_grab() {
  "${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$KWIN_BUS" /usr/bin/python3 \
    "$(dirname "${BASH_SOURCE[0]}")/kwin_screenshot.py" "$1" 2>>"$E2E_LOG" |
    convert ppm:- -alpha off "$2" 2>>"$E2E_LOG"
}
# kwin_key: the q key pressed and released, 0 once KWin has handled it.
kwin_key() { "${as_user[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "$QUILLO_KWIN_KEY" 2>>"$E2E_LOG"; }

# compositor_pids NAME: the compositor's own processes, under its runuser, then that.
compositor_pids() {
  local top
  top=$(cat "$E2E_TMP/$1.pid" 2>/dev/null) || return 0
  [ ${#as_user[@]} -eq 0 ] || descendants "$top"
  echo "$top"
}
# kill_compositor_ends WHAT SAVER NAME [COMMAND]: the compositor NAME's processes
# killed (only those whose command name is COMMAND, when given: a wrapper of its own is
# left to end), then results: SAVER ends within 3 s with 1 and its one line, and the time.
kill_compositor_ends() {
  local pid rc ms
  for pid in $(compositor_pids "$3"); do
    [ -z "${4:-}" ] || [ "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$4" ] && kill -KILL "$pid"
  done
  read -r rc ms <<<"$(exit_ms "$2" 3)"
  expect_eq "$1: exit code" 1 "$rc"
  echo "time: the compositor's end ended it in ${ms:-?} ms"
  expect_eq "its one line" "quillomarent: lost the connection to the Wayland compositor" "$(grep '^quillomarent' "$E2E_LOG")"
}
# stop_compositor NAME: ends it with SIGTERM (its runuser passes the signal on) and
# waits for it.
stop_compositor() {
  local pid
  pid=$(cat "$E2E_TMP/$1.pid" 2>/dev/null) || return 0
  kill -TERM "$pid" 2>/dev/null
  [ "$(wait_exit "$1")" != running ] || fail "the compositor $1 did not end on SIGTERM"
}

# saver NAME ARGS...: quillomarent --wayland ARGS in the background, as `start` runs it.
saver() { start "$1" "$QUILLO_HACK" --wayland "${@:2}"; }

# saver_logged NAME LOG ARGS...: `saver`, its protocol log (WAYLAND_DEBUG=1) in LOG.
saver_logged() { start "$1" bash -c 'WAYLAND_DEBUG=1 exec "$0" --wayland "${@:2}" 2>"$1"' "$QUILLO_HACK" "$2" "${@:3}"; }
# buffers_made LOG: "WIDTHxHEIGHT KIND FORMAT" for each buffer the saver made, in order,
# from its protocol log: each wl_shm_pool.create_buffer names its format last
# (XRGB8888 is 1 there), a dmabuf's zwp_linux_buffer_params_v1.create its DRM fourcc.
buffers_made() {
  sed -n -e 's/.*-> wl_shm_pool@[0-9]*\.create_buffer(new id [^,]*, [0-9]*, \([0-9]*\), \([0-9]*\), [0-9]*, \([0-9]*\)).*/\1x\2 shm \3/p' \
    -e 's/.*-> zwp_linux_buffer_params_v1@[0-9]*\.create[_a-z]*(.*\([0-9][0-9]*\), \([0-9][0-9]*\), \([0-9][0-9]*\), [0-9]*).*/\1x\2 dmabuf \3/p' \
    "$1"
}

# grab OUTPUT FILE: the output's pixels as sway shows them, alpha dropped.
grab() { grim -o "$1" - 2>>"$E2E_LOG" | convert png:- -alpha off "$2" 2>>"$E2E_LOG"; }
# sphere_on OUTPUT W H: the W x H output shows the saver's whole sphere, not sway's
# background (which `lit` also takes).
sphere_on() { sphere_shown "$E2E_TMP/sphere.png" "$2" "$3" grab "$1" "$E2E_TMP/sphere.png"; }
# lit OUTPUT: the output shows something drawn.
lit() {
  grab "$1" "$E2E_TMP/lit.png" &&
    [ "$(lit_percent "$E2E_TMP/lit.png" "$(identify -format '%wx%h+0+0' "$E2E_TMP/lit.png")")" -gt 0 ]
}
# animating OUTPUT: two pictures of the output taken one after the other differ.
animating() {
  grab "$1" "$E2E_TMP/anim1.png" && grab "$1" "$E2E_TMP/anim2.png" &&
    [ "$(changed_pixels "$E2E_TMP/anim1.png" "$E2E_TMP/anim2.png")" -gt 0 ]
}


# unchanged OUTPUT: two pictures of the output taken one after the other are equal.
unchanged() {
  grab "$1" "$E2E_TMP/same1.png" && grab "$1" "$E2E_TMP/same2.png" &&
    [ "$(changed_pixels "$E2E_TMP/same1.png" "$E2E_TMP/same2.png")" == 0 ]
}
# exit_ms NAME SECONDS: "CODE MILLISECONDS" once NAME has exited, timed from the call in
# steps of 5 ms; "running" when SECONDS passed first.
exit_ms() {
  local start end
  now_ms
  start=$REPLY
  deadline "$2"
  end=$REPLY
  while running "$1"; do
    passed "$end" && { echo running; return; }
    sleep 0.005
  done
  now_ms
  echo "$(cat "$E2E_TMP/$1.rc") $((REPLY - start))"
}
# cpu_ticks PID: user plus system time of the process so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
pid_of() { cat "$E2E_TMP/$1.pid"; }

# The tests' pointer device: pointer_open starts it, pointer COMMAND sends one command
# and waits for the compositor to have handled it. Named pipes, as the X11 tests' window.
pointer_open() {
  local line=""
  mkfifo "$E2E_TMP/pointer.in" "$E2E_TMP/pointer.out"
  "$QUILLO_POINTER" <"$E2E_TMP/pointer.in" >"$E2E_TMP/pointer.out" 2>>"$E2E_LOG" &
  POINTER_PID=$!
  on_exit "kill $POINTER_PID 2>/dev/null"
  exec {POINTER_TO}<>"$E2E_TMP/pointer.in" {POINTER_FROM}<>"$E2E_TMP/pointer.out"
  read -t "$E2E_WAIT" -r line <&"$POINTER_FROM"
  [ "$line" == ready ] || fail "the pointer device did not start: '$line'"
}
pointer() {
  local reply=""
  echo "$1" >&"$POINTER_TO"
  read -t "$E2E_WAIT" -r reply <&"$POINTER_FROM"
  [ "$reply" == ok ] || fail "pointer '$1': '$reply'"
}
pointer_close() {
  exec {POINTER_TO}>&- {POINTER_FROM}<&-
  kill "$POINTER_PID" 2>/dev/null
  wait "$POINTER_PID" 2>/dev/null || true
  rm -f "$E2E_TMP/pointer.in" "$E2E_TMP/pointer.out"
}

wayland_finish() {
  local status=$? name pid
  [ "$status" -eq 0 ] || fail "the script ended with status $status"
  # The compositors go last and without complaint: a test ends them itself when that is
  # what it checks.
  local programs=()
  for name in "${E2E_NAMES[@]}"; do
    [[ " ${E2E_COMPOSITORS[*]} " == *" $name "* ]] || programs+=("$name")
  done
  E2E_NAMES=("${programs[@]}")
  stop_started KILL
  for name in "${E2E_COMPOSITORS[@]}"; do
    running "$name" || continue
    kill -TERM "$(cat "$E2E_TMP/$name.pid")" 2>/dev/null
    [ "$(wait_exit "$name")" != running ] && continue
    # The compositor itself, then the runuser above it, which would not pass a KILL on.
    for pid in $(compositor_pids "$name"); do kill -KILL "$pid" 2>/dev/null; done
  done
  # Only this script's own children, so this cannot hang on anything else.
  wait 2>/dev/null
  end_script "programs' stderr" tail -n 20 "$E2E_LOG"
}
trap wayland_finish EXIT
trap 'exit 130' INT TERM

# Two outputs side by side: HEADLESS-1 at scale 1, HEADLESS-2 at scale 2 (its buffer
# twice its logical size).
TWO_OUTPUTS="output HEADLESS-1 resolution 480x270 position 0,0 scale 1
output HEADLESS-2 resolution 640x360 position 480,0 scale 2"

# From a saver to a lock on two outputs of w x h pixels side by side (the script's w and
# h) under sway, its desktop green (swaybg) so that it differs from both the saver's
# black and swaylock's white.
# kind FILE: what each output shows in a picture of both, as "LEFT|RIGHT", each "saver"
# (black corners, a lit middle), "lock" (swaylock's white) or "desktop" (the green, or
# anything else). The two outputs are read back one after the other, so one may show the
# lock while the other still shows the saver.
kind() {
  local x corner what=()
  for x in 0 "$w"; do
    corner=$(mean_rgb "$1" "8x8+$x+0")
    if [ "$corner" == "0 0 0" ] && [ "$(lit_percent "$1" "${w}x$h+$x+0")" -gt 0 ]; then what+=(saver)
    elif [ "$corner" == "255 255 255" ]; then what+=(lock)
    else what+=("desktop ($corner)")
    fi
  done
  echo "${what[0]}|${what[1]}"
}
shot() { grim -t ppm - 2>>"$E2E_LOG" | convert ppm:- -alpha off "$1" 2>>"$E2E_LOG"; }
lock_shows() { shot "$E2E_TMP/now.png" && [ "$(kind "$E2E_TMP/now.png")" == "lock|lock" ]; }
saver_shows() { shot "$E2E_TMP/first.png" && [ "$(kind "$E2E_TMP/first.png")" == "saver|saver" ]; }
# start_shooters: raw pictures from four loops of grim at once, until stop_shooters;
# judged afterwards by judge_pictures, so that judging takes no time between two. grim
# asks for the output's next frame: with one loop the frame or two between a saver's end
# and a lock's first frame was caught about half the time, as a grim process spends most
# of its life starting and writing rather than waiting for a frame. shot-LOOP appears
# once that loop has taken a whole picture.
start_shooters() {
  shooter() {
    local t
    while [ ! -e "$E2E_TMP/stop" ]; do
      t=${EPOCHREALTIME//[.,]/}
      grim -t ppm "$E2E_TMP/s$t-$1.ppm" 2>>"$E2E_LOG"
      : >"$E2E_TMP/shot-$1"
    done
    # Pictures past that point: whatever the compositor shows once the saver has gone.
    for _ in 1 2; do t=${EPOCHREALTIME//[.,]/}; grim -t ppm "$E2E_TMP/s$t-$1.ppm" 2>>"$E2E_LOG"; done
  }
  shots=()
  for loop in 1 2 3 4; do shooter "$loop" & shots+=($!); done
}
stop_shooters() { touch "$E2E_TMP/stop"; wait "${shots[@]}"; }
# judge_pictures: the shooters' pictures in the order they were asked for (the glob sorts
# the fixed-width times), kinds that follow one another named once; results: no picture
# shows the desktop, the first shows the saver, the last the lock.
judge_pictures() {
  local sequence=() last="" n=0 desktops=0 file k
  for file in "$E2E_TMP"/s*.ppm; do
    [ -s "$file" ] || continue
    n=$((n + 1))
    convert "$file" -alpha off "$E2E_TMP/shot.png" 2>>"$E2E_LOG"
    k=$(kind "$E2E_TMP/shot.png")
    [[ $k == *desktop* ]] && desktops=$((desktops + 1))
    [ "$k" == "$last" ] || sequence+=("$k from picture $n")
    last=$k
  done
  echo "what the outputs showed, in $n pictures: ${sequence[*]/%/;}"
  expect_eq "pictures that show the desktop" 0 "$desktops"
  check "the saver shows in the first picture" test "${sequence[0]:-}" == "saver|saver from picture 1"
  check "the lock shows in the last" test "$last" == "lock|lock"
}

# The clients' protocol logs (WAYLAND_DEBUG) share one clock. libwayland stamps each
# message "[%7u.%03u]": milliseconds of the real-time clock in 32 bits, so a stamp below
# a million is padded with blanks after the bracket, and the count wraps every 49.7 days
# (4294967.296 s): an order is the sign of a difference taken modulo that.
E2E_STAMP='match($0, /^\[ *[0-9]+\.[0-9]+\]/) { t = substr($0, 2, RLENGTH - 2) + 0 }'
# both_drawn LOG: the stamp (ms) by which the client of LOG had sent a buffer to two
# surfaces; nothing when it never did.
both_drawn() {
  awk "$E2E_STAMP"'
    /-> wl_surface@[0-9]+\.attach/ {
      split($0, p, "wl_surface@"); id = p[2] + 0
      if (!(id in seen)) { seen[id] = 1; if (++n == 2) { printf "%.3f", t; exit } } }' "$1"
}
# last_stamp: the stamp of the last of the protocol lines on stdin; nothing when none.
last_stamp() { tail -n 1 | awk "$E2E_STAMP"' END { if (t != "") printf "%.3f", t }'; }
# stamps_apart FROM TO CONDITION [show]: CONDITION, an awk expression of x, holds for TO
# less FROM in ms, across the wrap; false when either stamp is missing. With show, x
# printed.
stamps_apart() {
  awk -v from="${1:-}" -v to="${2:-}" -v show="${4:-}" 'BEGIN {
    if (from == "" || to == "") exit 1
    x = to - from; wrap = 4294967.296
    if (x > wrap / 2) x -= wrap; else if (x < -wrap / 2) x += wrap
    if (show != "") printf "      %.0f ms\n", x
    exit !('"$3"') }'
}
# lock_before_saver_end LOCK_DRAWN SAVER_END: the result that the lock had drawn on both
# outputs before the saver's last message.
lock_before_saver_end() {
  echo "the lock's buffers on both outputs at ${1:-never}, the saver's last message at ${2:-never} (ms)"
  check "the lock drew on both outputs before the saver ended" stamps_apart "$1" "$2" 'x > 0'
}

# inhibitor_keeps_away [NAME]: a video player, QUILLO_INHIBITOR's window holding an idle
# inhibitor. Once it shows, a key begins the idle time (the script's key_ends), and the
# idle time (2 s) and a second more pass without a saver (no_saver); once the window
# goes, the saver shows (has_saver). NAME, when given, is passed to those three.
inhibitor_keeps_away() {
  local inhibitor inhibitor_to
  mkfifo "$E2E_TMP/inhibitor.in"
  "$QUILLO_INHIBITOR" <"$E2E_TMP/inhibitor.in" >"$E2E_TMP/inhibitor.out" 2>>"$E2E_LOG" &
  inhibitor=$!
  on_exit "kill $inhibitor 2>/dev/null"
  exec {inhibitor_to}>"$E2E_TMP/inhibitor.in"
  if wait_for grep -qx ready "$E2E_TMP/inhibitor.out"; then
    # A key in any case; keys until none is up, should one have come before the window.
    wait_for key_ends "$@" || fail "a saver before the window stayed"
    check "an idle inhibitor keeps the saver away" holds_for $((2 + E2E_SETTLE)) no_saver "$@"
    exec {inhibitor_to}>&-
    wait "$inhibitor"
    check "once it goes, the saver shows" wait_for has_saver "$@"
  else
    fail "the inhibitor window never showed"
  fi
}
