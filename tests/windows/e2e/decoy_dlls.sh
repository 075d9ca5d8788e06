#!/usr/bin/env bash
# A hostile opengl32.dll and glu32.dll beside the saver (a download folder, where
# right-click Install runs the file), and Wine told to prefer a native DLL of either
# name to its own: the saver takes OpenGL and GLU from the system folder only, so every
# mode runs as usual and neither decoy's entry point ever runs.
. "$(dirname "$0")/lib.sh"
for name in opengl32 glu32; do
  [ -f "${QUILLO_DECOYS:-}/$name.dll" ] || { fail "QUILLO_DECOYS holds no $name.dll: '${QUILLO_DECOYS:-}'"; exit; }
done

folder="$E2E_TMP/download"
mkdir -p "$folder"
cp "$QUILLO_SCR" "$QUILLO_DECOYS/opengl32.dll" "$QUILLO_DECOYS/glu32.dll" "$folder/"
scr="$folder/$(basename "$QUILLO_SCR")"
scr_win=$(winpath "$scr")
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}opengl32,glu32=n,b"
wine_reg delete "$SETTINGS_KEY" /f
on_exit "wine_reg delete '$SETTINGS_KEY' /f"

# The markers the decoys have left, by name; no_decoy_ran WHAT clears them after the check,
# so each mode answers for itself.
markers() { (cd "$folder" && ls -- *.ran 2>/dev/null | tr '\n' ' ' | sed 's/ $//'); }
no_decoy_ran() {
  expect_eq "$1: decoy markers" "" "$(markers)"
  rm -f "$folder"/*.ran
}

# The decoys work: loaded from this folder under this override, each leaves its marker.
for name in opengl32 glu32; do
  probe load "$(winpath "$folder/$name.dll")"
  check "a load of the $name.dll decoy leaves its marker" test -f "$folder/$name.dll.ran"
done
rm -f "$folder"/*.ran

# --- /s: full screen, drawing; a key ends it.
read -r screen_w screen_h <<<"$(probe screen)"
xdotool mousemove $((screen_w / 3)) $((screen_h / 3))
if start_full_screen saver /s "$scr"; then
  check "/s: the scene is drawn" wait_drawn "$E2E_TMP/saver.png"
  key_ends_saver saver "/s: a key press" a
else
  expect_eq "/s: the run ended with" 0 "$(wait_exit saver)"
fi
no_decoy_ran "/s"

# --- /p HWND: the preview inside a window of another process; closing that ends it.
start_host host 60 60 200 150
[ -n "$host" ] || { fail "the test host window did not start"; exit; }
start preview windows_run "$scr" /p "$host"
# The host's saver child, once it appears.
has_preview_child() { [ -n "$(child_of "$host" 'class=WindowsScreenSaverClass')" ]; }
preview=""
wait_for has_preview_child && preview=$(child_of "$host" 'class=WindowsScreenSaverClass')
if [ -n "$preview" ]; then
  expect_eq "/p: a preview child in the host window, titled" "Preview" "$(field "$preview" title)"
  expect_eq "/p: the shown preview keeps running" running "$(settled_exit preview)"
else
  fail "/p: no preview child in the host window"
fi
probe close "$host"
expect_eq "/p: the host exits" 0 "$(wait_exit host)"
expect_eq "/p: the preview ends with its parent, exit code" 0 "$(wait_exit preview)"
no_decoy_ran "/p"

# --- /c and the bare command line: the configuration dialog; Cancel ends it with 1.
start_host owner 300 60 80 60
[ -n "$owner" ] || { fail "the test host window did not start"; exit; }
for tail in "/c" ""; do
  what="'Quillomarent.scr${tail:+ $tail}'"
  expected_owner=0
  [ -n "$tail" ] && expected_owner=$(field "$(probe foreground)" hwnd)
  start config probe run --timeout "$E2E_RUN_MS" "$scr_win" "Quillomarent.scr${tail:+ $tail}"
  dialog_row config "$what" "$expected_owner" "$ID_CANCEL"
  no_decoy_ran "$what"
done
probe close "$owner"
expect_eq "the owner host exits" 0 "$(wait_exit owner)"
