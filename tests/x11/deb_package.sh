#!/usr/bin/env bash
# The Debian package, as packaging/debian/build-deb builds it from this build tree: the
# same bytes under umask 0022 and 0002, every folder 0755; it holds the hack, its dialog
# file, its compressed manual page (dated YYYY-MM-DD, the changelog's day), the copyright
# file in Debian's machine-readable format with LICENSE's holder and terms, the
# changelog and README.Debian under /usr, the watcher's systemd user unit (running
# /usr/bin/quillomarent, enabled by nothing), and the same program on PATH as
# /usr/bin/quillomarent for Wayland's idle daemons; the hack is hardened as
# dpkg-buildflags builds (PIE, full RELRO with BIND_NOW, the stack protector, fortified
# calls); lintian finds nothing beyond ALLOWED below; README.Debian and the manual page
# give the same enabling line. Installed with dpkg into a root of its own (never the
# machine's), the installed hack runs, man finds the page there, and removing the
# package takes every file away again. Needs no root and leaves the machine as found.
. "$(dirname "$0")/lib.sh"
build_deb 0022 "$E2E_TMP/pkg"
deb=$DEB
build_deb 0002 "$E2E_TMP/pkg0002"
check "the package is the same bytes under umask 0002" cmp -s "$deb" "$E2E_TMP/pkg0002/$(basename "$deb")"
expect_eq "folders in the package that are not 0755" "" \
  "$(dpkg-deb -c "$deb" | awk '/^d/ && $1 != "drwxr-xr-x" {print $1, $6}')"

files=(/usr/libexec/xscreensaver/quillomarent /usr/share/xscreensaver/config/quillomarent.xml
       /usr/share/man/man6/quillomarent.6.gz /usr/share/doc/quillomarent/copyright
       /usr/share/doc/quillomarent/changelog.gz /usr/share/doc/quillomarent/README.Debian
       /usr/share/doc/quillomarent/examples/quillomarent.conf /usr/lib/systemd/user/quillomarent.service
       /usr/share/applications/screensavers/quillomarent.desktop)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||')
for file in "${files[@]}"; do check "the package holds $file" grep -qx -- "$file" <<<"$contents"; done
expect_eq "package name" quillomarent "$(dpkg-deb -f "$deb" Package)"
for library in libx11-6 libwayland-client0 libwayland-egl1 libegl1; do
  check "it depends on $library, which the program links" grep -q "$library" <<<"$(dpkg-deb -f "$deb" Depends)"
done
check "the package holds /usr/bin/quillomarent, a link to the hack" \
  grep -q '^l.* \./usr/bin/quillomarent -> \.\./libexec/xscreensaver/quillomarent$' <<<"$(dpkg-deb -c "$deb")"
# The watcher's user unit runs that link, and the package enables nothing.
expect_eq "the user unit's ExecStart" "ExecStart=/usr/bin/quillomarent --idle 300" \
  "$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/systemd/user/quillomarent.service | grep '^ExecStart=')"
expect_eq "links that would enable a unit" "" "$(grep -E '\.wants/|\.requires/' <<<"$contents")"
expect_eq "maintainer scripts (none enables the unit)" "" "$(dpkg-deb -I "$deb" | grep -E '^ +[0-9]+ bytes, +[0-9]+ lines +(postinst|preinst|prerm|postrm)')"

command -v lintian >/dev/null || { fail "lintian is not installed (tools/install-deps installs it)"; exit 1; }
# What lintian may say, down to its pedantic notes: CPack strips with plain strip, which
# keeps the compilers' .comment section that Debian's dh_strip would remove.
# And GCC builds a short std::string from 8-byte immediates in the code, so the end of
# one message ("... to run on") meets the start of another ("the compositor ...") in
# the text lintian scans for misspellings: that one pair, not a word of ours; the same
# cut leaves "defaul" of the settings file's "... keep their defaults".
ALLOWED='^I: quillomarent: (binary-has-unneeded-section \.comment|spelling-error-in-binary (onthe on the|defaul default)) \[usr/libexec/xscreensaver/quillomarent\]$'
# Root is warned about on stderr; the findings, one a line, go to stdout.
lintian --display-info --display-experimental --pedantic --tag-display-limit 0 --fail-on error,warning "$deb" \
  >"$E2E_TMP/lintian.txt" 2>"$E2E_TMP/lintian.err"
expect_eq "lintian's exit code (it fails on an error or a warning)" 0 "$?"
expect_eq "lintian's findings beyond the allowed" "" "$(grep -E '^[EWIPX]: ' "$E2E_TMP/lintian.txt" | grep -Ev "$ALLOWED")"

dpkg-deb -x "$deb" "$E2E_TMP/unpacked"
hack="$E2E_TMP/unpacked/usr/libexec/xscreensaver/quillomarent"
# The marks each hardening flag leaves in the linked program.
expect_eq "the hack is position-independent (PIE)" DYN "$(readelf -h "$hack" | awk '/Type:/ {print $2}')"
check "the hack binds every symbol at load (-z now)" grep -qE '\(BIND_NOW\)|\(FLAGS_1\).*\bNOW\b' <<<"$(readelf -d "$hack")"
check "the hack's relocations are read-only after load (-z relro)" grep -q GNU_RELRO <<<"$(readelf -lW "$hack")"
imports=$(readelf --dyn-syms -W "$hack" | awk '$7 == "UND" {print $8}' | sed 's/@.*//')
check "the hack imports __stack_chk_fail (-fstack-protector-strong)" grep -qx __stack_chk_fail <<<"$imports"
check "the hack imports fortified calls (-D_FORTIFY_SOURCE=2): $(grep -E '^__.*_chk$' <<<"$imports" | grep -vx __stack_chk_fail | paste -sd' ')" \
  grep -qE '^__[a-z]+_chk$' <<<"$(grep -vx __stack_chk_fail <<<"$imports")"

doc="$E2E_TMP/unpacked/usr/share/doc/quillomarent"
# Debian's copyright format: a header paragraph, the files' paragraph, the licence's.
for field in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "Upstream-Name: Quillomarent" \
  "Files: *" "Copyright: $(sed -n 's/^Copyright (c) //p' "$QUILLO_SOURCE/LICENSE")" "License: Expat"; do
  check "the copyright file has '$field'" grep -qxF -- "$field" "$doc/copyright"
done
# The last paragraph's text: one space off every line, " ." an empty line.
licence_terms() { awk '/^License: Expat$/ {n++; next} n == 2 {sub(/^ /, ""); if ($0 == ".") $0 = ""; print}' "$1"; }
expect_eq "the copyright file's Expat terms, LICENSE's after its copyright line" \
  "$(sed -n '/^Permission/,$p' "$QUILLO_SOURCE/LICENSE")" "$(licence_terms "$doc/copyright")"
expect_eq "the changelog's version is the package's" "$(dpkg-deb -f "$deb" Version)" \
  "$(zcat "$doc/changelog.gz" | head -n1 | sed -n 's/^quillomarent (\(.*\)) .*/\1/p')"
day=$(date -u -d "$(zcat "$doc/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n1)" +%F)
expect_eq "the manual page's date, the changelog's day" "$day" \
  "$(zcat "$E2E_TMP/unpacked/usr/share/man/man6/quillomarent.6.gz" | sed -n 's/^\.TH [^ ]* [0-9]* "\([^"]*\)".*/\1/p')"
# The enabling line, as README.Debian gives it, is in the manual page as man shows it.
line=$(grep -o 'GL: quillomarent --root' "$doc/README.Debian" | head -n1)
check "README.Debian gives the programs: line" test -n "$line"
LC_ALL=C MANWIDTH=100 man -l "$E2E_TMP/unpacked/usr/share/man/man6/quillomarent.6.gz" 2>/dev/null >"$E2E_TMP/man.txt"
check "the manual page gives the same line" grep -qF -- "$line" "$E2E_TMP/man.txt"
check "the manual page names README.Debian" grep -qF /usr/share/doc/quillomarent/README.Debian "$E2E_TMP/man.txt"

# A root of its own: dpkg's database there, the machine's untouched. Its dependencies are
# the machine's libraries, so they are checked against the machine (apt-get -s installs
# nothing), and not again inside the root.
root="$E2E_TMP/root"
expect_eq "apt-get -s install: what it would install besides the package (its dependencies are here)" "" \
  "$(cd "$(dirname "$deb")" && apt-get -s -q install "./$(basename "$deb")" 2>&1 | awk '/^Inst / && $2 != "quillomarent" {print $2}')"
check "dpkg --install into a root of its own" in_root "$root" --force-depends --install "$deb"
for file in "${files[@]}"; do check "installed: $file" test -f "$root$file"; done
"$root${files[0]}" --no-such-flag 2>"$E2E_TMP/usage" && rc=0 || rc=$?
expect_eq "the installed hack runs and refuses a bad flag" "1 1" "$rc $(grep -c 'see --help$' "$E2E_TMP/usage")"
expect_eq "quillomarent on PATH is the same program" "$root/usr/libexec/xscreensaver/quillomarent" \
  "$(readlink -f "$(PATH="$root/usr/bin" command -v quillomarent)")"
env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$root/usr/bin/quillomarent" --wayland 2>"$E2E_TMP/no-display" && rc=0 || rc=$?
expect_eq "quillomarent --wayland without a compositor" "1 quillomarent: WAYLAND_DISPLAY is not set: no Wayland compositor to run on" \
  "$rc $(cat "$E2E_TMP/no-display")"
expect_eq "man finds the page" "$root/usr/share/man/man6/quillomarent.6.gz" "$(man -M "$root/usr/share/man" -w quillomarent 2>/dev/null)"

check "dpkg --remove quillomarent" in_root "$root" --remove quillomarent
for file in "${files[@]}" /usr/bin/quillomarent; do check "removed: $file" test ! -L "$root$file" -a ! -e "$root$file"; done
check "dpkg no longer lists it as installed" bash -c "! dpkg-query --root='$root' -W -f='\${Status}' quillomarent 2>/dev/null | grep -q 'install ok'"
[ "$E2E_FAILURES" -eq 0 ] || tail -n 20 "$E2E_TMP/dpkg.log"
