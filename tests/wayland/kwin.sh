#!/usr/bin/env bash
# Under KDE's compositor (KWin 5.27, virtual back end, two outputs side by side), where
# the saver takes the layer shell: --seed S --frames N brings each output the frame
# quillomarent-render draws offscreen for the same seed, settings and count at that
# output's size (same_picture's tolerance; KWin's own screenshots); a key ends it with
# exit code 0 and nothing printed; KWin killed under it ends it with code 1 and its one
# line. lib.sh says how the pictures and the key are made.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_RENDER:-}" ] || { echo "QUILLO_RENDER does not name a program" >&2; exit 1; }
[ -x "${QUILLO_KWIN_KEY:-}" ] || { echo "QUILLO_KWIN_KEY does not name a program" >&2; exit 1; }
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus is not installed (tools/install-deps installs it)"; exit 1; }
w=320 h=240
start_kwin kwin "$w" "$h" 2

# shows OUTPUT EXPECTED FILE: the output's picture, in FILE, is the expected frame.
shows() { kwin_grab "$1" "$3" && same_frame "$3" "$2"; }

# frames seed flags...
cases=(
  "30 12345"
  "90 7 --main-colour 100 --change-rate 9 --coverage 100 --spawn-points 60"
)
n=0
for row in "${cases[@]}"; do
  read -r frames seed settings <<<"$row"
  n=$((n + 1))
  what="$frames frames, seed $seed${settings:+, $settings}"
  expected="$E2E_TMP/render$n.png"
  # shellcheck disable=SC2086
  "$QUILLO_RENDER" --width "$w" --height "$h" --frames "$frames" --seed "$seed" $settings --out "$expected"
  convert "$expected" -alpha off "$expected"
  # shellcheck disable=SC2086
  saver "run$n" --seed "$seed" --frames "$frames" $settings
  for output in Virtual-0 Virtual-1; do
    shot="$E2E_TMP/out$n-$output.png"
    wait_for shows "$output" "$expected" "$shot"
    expect_eq "$what, $output: the picture's size" "${w}x$h" "$(identify -format '%wx%h' "$shot")"
    same_picture "$what, $output" "$shot" "$expected"
  done
  kill -TERM "$(pid_of "run$n")"
  expect_eq "$what: SIGTERM while holding the last frame ends by the signal" 143 "$(wait_exit "run$n")"
done

# drawn OUTPUT: the output shows something lit.
drawn() { kwin_grab "$1" "$E2E_TMP/lit.png" && [ "$(lit_percent "$E2E_TMP/lit.png")" -gt 0 ]; }
saver key
wait_for drawn Virtual-0 && wait_for drawn Virtual-1 || fail "the saver never drew on both outputs"
# KWin's fake keyboard comes into being with the first key, and a key that comes before
# the saver has bound that new keyboard reaches nobody: a key again until one ends it.
key_ends() { kwin_key; ended key; }
wait_for key_ends || fail "no key ended the saver"
expect_eq "a key: exit code" 0 "$(wait_exit key)"
expect_eq "a key: nothing printed" "" "$(cat "$E2E_TMP/key.out")"

: >"$E2E_LOG"
saver gone
wait_for drawn Virtual-0 || fail "the saver never drew"
kill_compositor_ends "KWin killed" gone kwin kwin_wayland
