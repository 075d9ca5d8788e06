#!/usr/bin/env bash
# The Debian package: cpack builds it from this build tree; it holds the hack, its
# dialog file and its manual page under /usr, and the same program on PATH as
# /usr/bin/quillomarent for Wayland's idle daemons. As root (CI): `apt install ./...deb`
# installs it where XScreenSaver looks, the installed hack runs, `man quillomarent`
# finds the page, and `apt remove` takes every file away again. Skipped (77) without
# root, or when a quillomarent package is already installed (left as found).
. "$(dirname "$0")/lib.sh"
"$CPACK_COMMAND" --config "$QUILLO_BUILD/CPackConfig.cmake" -G DEB -B "$E2E_TMP/pkg" >"$E2E_TMP/cpack.log" 2>&1 ||
  { fail "cpack: $(tail -n 5 "$E2E_TMP/cpack.log")"; exit 1; }
deb=$(ls "$E2E_TMP"/pkg/quillomarent_*_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { fail "cpack wrote no quillomarent_*.deb"; exit 1; }
files=(/usr/libexec/xscreensaver/quillomarent /usr/share/xscreensaver/config/quillomarent.xml
       /usr/share/man/man6/quillomarent.6)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||')
for file in "${files[@]}"; do check "the package holds $file" grep -qx -- "$file" <<<"$contents"; done
expect_eq "package name" quillomarent "$(dpkg-deb -f "$deb" Package)"
for library in libx11-6 libwayland-client0 libwayland-egl1 libegl1; do
  check "it depends on $library, which the program links" grep -q "$library" <<<"$(dpkg-deb -f "$deb" Depends)"
done
check "the package holds /usr/bin/quillomarent, a link to the hack" \
  grep -q '^l.* \./usr/bin/quillomarent -> \.\./libexec/xscreensaver/quillomarent$' <<<"$(dpkg-deb -c "$deb")"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing and removing the package needs root (CI runs as root)"
  exit 77
fi
if dpkg-query -W -f='${Status}' quillomarent 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a quillomarent package is already installed here; left as it is"
  exit 77
fi
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" >>"$E2E_TMP/apt.log" 2>&1; }
on_exit "dpkg-query -W -f='\${Status}' quillomarent 2>/dev/null | grep -q installed && apt_get remove quillomarent"

# apt wants a path for a local file, not a bare name.
check "apt install ./$(basename "$deb")" bash -c "cd '$(dirname "$deb")' && DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=600 -y -q install './$(basename "$deb")' >>'$E2E_TMP/apt.log' 2>&1"
for file in "${files[@]}"; do check "installed: $file" test -f "$file"; done
"${files[0]}" --no-such-flag 2>"$E2E_TMP/usage" && rc=0 || rc=$?
expect_eq "the installed hack runs and refuses a bad flag" "1 1" "$rc $(grep -c 'usage: quillomarent' "$E2E_TMP/usage")"
expect_eq "quillomarent on PATH is the same program" "/usr/libexec/xscreensaver/quillomarent" \
  "$(readlink -f "$(PATH=/usr/bin command -v quillomarent)")"
env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET quillomarent --wayland 2>"$E2E_TMP/no-display" && rc=0 || rc=$?
expect_eq "quillomarent --wayland without a compositor" "1 quillomarent: WAYLAND_DISPLAY is not set: no Wayland compositor to run on" \
  "$rc $(cat "$E2E_TMP/no-display")"
expect_eq "man finds the page" /usr/share/man/man6/quillomarent.6 "$(man -w quillomarent 2>/dev/null)"

check "apt remove quillomarent" apt_get remove quillomarent
for file in "${files[@]}" /usr/bin/quillomarent; do check "removed: $file" test ! -L "$file" -a ! -e "$file"; done
check "dpkg no longer lists it as installed" bash -c "! dpkg-query -W -f='\${Status}' quillomarent 2>/dev/null | grep -q 'install ok'"
[ "$E2E_FAILURES" -eq 0 ] || tail -n 20 "$E2E_TMP/apt.log"
