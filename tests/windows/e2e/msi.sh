#!/usr/bin/env bash
# The MSI as an administrator and a user meet it: its tables (nothing to modify or repair,
# the entry's size, the file's version), a corrupt package refused, a double-click install
# whose closing dialog says where to choose the saver, installs with the reduced and basic
# interfaces that end without a click, a silent install into the system folder with its
# Installed apps entry (Uninstall alone offered, its estimated size), the installed saver's
# dialog and full screen, a silent removal that keeps the user's settings, and a major
# upgrade from an older build of the tree. Needs QUILLO_MSI, QUILLO_OLDER_MSI,
# QUILLO_OLDER_SCR and QUILLO_ICON (icon group 109's image) besides lib.sh's variables.
. "$(dirname "$0")/lib.sh"
for var in QUILLO_MSI QUILLO_OLDER_MSI QUILLO_OLDER_SCR QUILLO_ICON; do
  [ -f "${!var:-}" ] || { fail "$var does not name a file: '${!var:-}'"; exit; }
done

NAME="Quillomarent Screen Saver"
VERSION=$(basename "$QUILLO_MSI" | sed 's/^Quillomarent-\(.*\)-x64\.msi$/\1/')
OLDER_VERSION=$(basename "$QUILLO_OLDER_MSI" | sed 's/^Quillomarent-\(.*\)-x64\.msi$/\1/')
INSTALLED="$WINEPREFIX/drive_c/windows/system32/Quillomarent.scr"
INSTALLED_WIN='C:\windows\system32\Quillomarent.scr'
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
PRODUCTS='HKLM\Software\Classes\Installer\Products'

# msiexec ARGS...: its exit code (the low byte of the installer's result).
msiexec() {
  wine msiexec "$@" >>"$E2E_WINE_LOG" 2>&1 </dev/null
  echo $?
}
# The subkeys of KEY whose NAME_VALUE is the product's name, one line each with the
# values asked for: registered KEY NAME_VALUE VALUE... ("|" between them).
registered() {
  local key=$1 name=$2
  shift 2
  wine reg query "$key" /s 2>>"$E2E_WINE_LOG" </dev/null | tr -d '\r' |
    awk -F '    ' -v name="$name" -v product="$NAME" -v wanted="$*" '
      function flush(  i, n, w, line) {
        if (v[name] != product) return
        n = split(wanted, w, " ")
        line = ""
        for (i = 1; i <= n; i++) line = line (i > 1 ? "|" : "") v[w[i]]
        print line
      }
      /^HKEY_/ { flush(); delete v; next }
      NF >= 3 { v[$2] = $4 }
      END { flush() }'
}
entries() { registered "$UNINSTALL" DisplayName DisplayName DisplayVersion Publisher NoModify NoRepair; }
# The file's size in whole kilobytes up, as ARPSIZE and the entry's EstimatedSize give it.
SIZE_KB=$((($(stat -c %s "$QUILLO_SCR") + 1023) / 1024))
products() { registered "$PRODUCTS" ProductName ProductIcon; }
# nothing_installed WHEN: no file, no Installed apps entry, no product registration.
nothing_installed() {
  check "$1: no Quillomarent.scr in system32" test ! -e "$INSTALLED"
  expect_eq "$1: no Installed apps entry" "" "$(entries)"
  expect_eq "$1: no product registration" "" "$(products)"
}

# --- What the package says of itself (msiinfo, from the build machine): Modify is not
# offered, and the file carries its version and language, so that an upgrade compares
# versions rather than hashes.
table_row() { msiinfo export "$QUILLO_MSI" "$1" 2>/dev/null | tr -d '\r' | awk -F '\t' -v key="$2" 'NR > 3 && $1 == key'; }
expect_eq "the Property table's ARPNOMODIFY" "ARPNOMODIFY	1" "$(table_row Property ARPNOMODIFY)"
expect_eq "the Property table's ARPNOREPAIR" "ARPNOREPAIR	1" "$(table_row Property ARPNOREPAIR)"
expect_eq "the Property table's ARPSIZE, the file's kilobytes" "ARPSIZE	$SIZE_KB" "$(table_row Property ARPSIZE)"
expect_eq "the File table's Quillomarent.scr: size, version, language" \
  "$(stat -c %s "$QUILLO_SCR") $VERSION 2057" "$(table_row File QuillomarentScr | awk -F '\t' '{print $4, $5, $6}')"
expect_eq "no file hash beside the version" "" "$(table_row MsiFileHash QuillomarentScr)"

# --- A truncated package: the installer's own error (1620, "package invalid", on
# Windows; 1627 under Wine 8), and nothing installed.
head -c $(($(stat -c %s "$QUILLO_MSI") / 2)) "$QUILLO_MSI" >"$E2E_TMP/truncated.msi"
rc=$(msiexec /i "$(winpath "$E2E_TMP/truncated.msi")" /qn)
check "a truncated MSI is refused (exit code $rc: 1620 or 1627 in its low byte)" \
  test "$rc" -eq $((1620 & 255)) -o "$rc" -eq $((1627 & 255))
nothing_installed "after the truncated MSI"

# --- A double-click: the full interface, which ends in a dialog that says the saver is
# installed and where to choose it; its OK ends the install.
start full_ui wine msiexec /i "$(winpath "$QUILLO_MSI")"
line=$(window '*' "$NAME")
if [ -n "$line" ]; then
  dialog=$(field "$line" hwnd)
  texts=$(probe children "$dialog")
  check "the closing dialog says the saver is installed" grep -qF 'title="Quillomarent Screen Saver is installed for all users."' <<<"$texts"
  check "and where to choose it" grep -qF 'Lock screen, Screen saver) and choose Quillomarent Screen Saver' <<<"$texts"
  check "the saver is installed when it shows" cmp -s "$QUILLO_SCR" "$INSTALLED"
  read -r l t r b <<<"$(field "$(grep -F 'title="OK"' <<<"$texts")" rect | tr ',' ' ')"
  if [ -n "$b" ]; then
    # A click before the dialog is on the X screen lands on the root window and is lost.
    check "the closing dialog has the X input focus" wait_x_focus "$NAME"
    xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
    expect_eq "OK ends the install with exit code" 0 "$(wait_exit full_ui)"
    window_gone "the dialog is gone" "$dialog"
  else
    fail "the closing dialog has no OK button: $texts"
  fi
else
  fail "no dialog titled \"$NAME\" after a double-click install; on the screen:"
  screen_windows
fi
expect_eq "the double-click install's entry" "$NAME|$VERSION|Vantorix|0x1|0x1" "$(entries)"
expect_eq "msiexec /x $(basename "$QUILLO_MSI") /qn after it" 0 "$(msiexec /x "$(winpath "$QUILLO_MSI")" /qn)"
nothing_installed "after removing the double-click install"

# --- The reduced and basic interfaces show progress at most and end by themselves: no
# closing dialog waits for a click.
for ui in /qr /qb /passive; do
  start "install_${ui#/}" wine msiexec /i "$(winpath "$QUILLO_MSI")" "$ui"
  expect_eq "msiexec /i $(basename "$QUILLO_MSI") $ui ends without input, exit code" 0 "$(wait_exit "install_${ui#/}")"
  check "$ui installed the saver" cmp -s "$QUILLO_SCR" "$INSTALLED"
  expect_eq "msiexec /x $(basename "$QUILLO_MSI") /qn after $ui" 0 "$(msiexec /x "$(winpath "$QUILLO_MSI")" /qn)"
  nothing_installed "after removing the $ui install"
done

# --- A silent install, which shows nothing.
expect_eq "msiexec /i $(basename "$QUILLO_MSI") /qn" 0 "$(msiexec /i "$(winpath "$QUILLO_MSI")" /qn)"
# msiexec has ended: what it would have shown has had its chance.
expect_eq "no window titled \"$NAME\" after a silent install" "" "$(sleep "$E2E_SETTLE"; windows '*' "$NAME" | head -n1)"
check "Quillomarent.scr in system32 is this build's" cmp -s "$QUILLO_SCR" "$INSTALLED"
expect_eq "the Installed apps entry: name, version, publisher, no Modify, no Repair" "$NAME|$VERSION|Vantorix|0x1|0x1" \
  "$(entries)"
expect_eq "its estimated size in kilobytes" "$(printf '0x%x' "$SIZE_KB")" \
  "$(registered "$UNINSTALL" DisplayName EstimatedSize)"
icon=$(products)
icon=${icon#*|}
if [ -n "$icon" ]; then
  check "the entry's icon ($icon) is icon group 109's image" cmp -s "$QUILLO_ICON" "$(winepath -u "$icon" 2>/dev/null)"
else
  fail "the product registration names no icon: '$(products)'"
fi

# The installed saver, as the screen saver settings start it.
start_host host 40 40 64 48
[ -n "$host" ] || { fail "the test host window did not start"; exit; }
start config probe run --timeout "$E2E_RUN_MS" "$INSTALLED_WIN" "Quillomarent.scr /c:$host"
dialog_row config "the installed saver's /c:$host" "$host" "$ID_CANCEL"
probe close "$host" >/dev/null
expect_eq "the host window closes" 0 "$(wait_exit host)"

read -r screen_w screen_h <<<"$(probe screen)"
xdotool mousemove $((screen_w / 3)) $((screen_h / 3))
start saver probe run --timeout "$E2E_RUN_MS" "$INSTALLED_WIN" "Quillomarent.scr /s"
if [ -n "$(window WindowsScreenSaverClass "Screen Saver")" ]; then
  check "the installed saver's /s draws the scene" wait_drawn "$E2E_TMP/saver.png"
  check "it has the keyboard focus" wait_x_focus "Screen Saver"
  xdotool key a
  expect_eq "a key ends it" "exit 0" "$(wait_line saver '^exit\|^timeout')"
else
  fail "the installed saver's /s shows no window of class WindowsScreenSaverClass titled \"Screen Saver\""
fi
wait_exit saver >/dev/null

# --- A silent removal takes the file and the entry and leaves the user's settings.
on_exit "wine_reg delete '$SETTINGS_KEY' /f"
for row in MainColour:77 Coverage:12 ChangeRate:3 SpawnPoints:21; do
  wine_reg add "$SETTINGS_KEY" /v "${row%:*}" /t REG_DWORD /d "${row#*:}" /f
done
settings() { wine reg query "$SETTINGS_KEY" 2>&1 </dev/null | tr -d '\r'; }
before=$(settings)
expect_eq "msiexec /x $(basename "$QUILLO_MSI") /qn" 0 "$(msiexec /x "$(winpath "$QUILLO_MSI")" /qn)"
nothing_installed "after the removal"
expect_eq "the user's settings are as they were" "$before" "$(settings)"

# --- A major upgrade from an older build: one entry, the new file.
check "the older build's saver differs from this one" bash -c "! cmp -s '$QUILLO_OLDER_SCR' '$QUILLO_SCR'"
expect_eq "msiexec /i $(basename "$QUILLO_OLDER_MSI") /qn" 0 "$(msiexec /i "$(winpath "$QUILLO_OLDER_MSI")" /qn)"
expect_eq "the older build's entry" "$NAME|$OLDER_VERSION|Vantorix|0x1|0x1" "$(entries)"
check "the older build's Quillomarent.scr in system32" cmp -s "$QUILLO_OLDER_SCR" "$INSTALLED"
expect_eq "msiexec /i $(basename "$QUILLO_MSI") /qn over it" 0 "$(msiexec /i "$(winpath "$QUILLO_MSI")" /qn)"
expect_eq "one entry, this build's" "$NAME|$VERSION|Vantorix|0x1|0x1" "$(entries)"
expect_eq "one product registration" 1 "$(products | wc -l)"
check "this build's Quillomarent.scr in system32" cmp -s "$QUILLO_SCR" "$INSTALLED"
expect_eq "msiexec /x $(basename "$QUILLO_MSI") /qn" 0 "$(msiexec /x "$(winpath "$QUILLO_MSI")" /qn)"
nothing_installed "after removing the upgrade"
