#!/usr/bin/env bash
# reproducible.sh SOURCE_DIR BUILD_DIR AGAIN_DIR NATIVE_DIR
# The saver and its packages from BUILD_DIR against the second build's in AGAIN_DIR (see
# second_build.sh): the same .scr, debug information and zip bytes, MSIs whose tables,
# streams and files are the same and, with wixl's clock and package code fixed, the same
# MSI bytes. The shipped .scr names neither folder, carries no link time and no debug
# information, and names its debug file, which the debug zip holds, by name and CRC.
# The Debian package from the native tree NATIVE_DIR (make's build/native, built
# first) against the second build's: the same bytes, so build/dist/ and SHA256SUMS are
# the same from any folder.
set -u
[ $# -eq 4 ] || { echo "usage: $0 SOURCE_DIR BUILD_DIR AGAIN_DIR NATIVE_DIR" >&2; exit 2; }
src=$(realpath "$1") build=$(realpath "$2") again=$(realpath "$3") native=$(realpath -m "$4")
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-repro.XXXXXX")
E2E_LOG=/dev/null
. "$(dirname "$0")/../../support/e2e_common.sh"
work=$E2E_TMP
trap 'ended_with $?; end_script "the builds compared" echo "$build and $again"' EXIT

scr=$build/bin/Quillomarent.scr
msi=$(ls "$build"/dist/Quillomarent-*-x64.msi)
zip=$(ls "$build"/dist/Quillomarent-*-x64.zip)
debug_zip=$(ls "$build"/dist/Quillomarent-*-x64-debug.zip)
debug=$scr.debug
[ -f "$scr" ] && [ -f "$debug" ] && [ -f "$msi" ] && [ -f "$zip" ] && [ -f "$debug_zip" ] ||
  { fail "no saver, debug information, MSI, zip or debug zip in $build"; exit; }

# same_bytes WHAT A B: on a difference, how many bytes and the first few.
same_bytes() {
  local n
  if cmp -s "$2" "$3"; then pass "$1: the same bytes"; return; fi
  n=$(cmp -l "$2" "$3" 2>&1 | wc -l)
  fail "$1: $n bytes differ; the first (offset, octal bytes):"
  cmp -l "$2" "$3" 2>&1 | head -n 5
}
# same_tree WHAT A B: the same files with the same contents.
same_tree() {
  if diff -r "$2" "$3" >"$work/diff" 2>&1; then pass "$1: the same"; else fail "$1 differ:"; head -n 20 "$work/diff"; fi
}

same_bytes Quillomarent.scr "$scr" "$again/Quillomarent.scr"
same_bytes Quillomarent.scr.debug "$debug" "$again/Quillomarent.scr.debug"
same_bytes "$(basename "$zip")" "$zip" "$again/$(basename "$zip")"
same_bytes "$(basename "$debug_zip")" "$debug_zip" "$again/$(basename "$debug_zip")"
for n in 1 2; do
  from=$([ $n -eq 1 ] && echo "$msi" || echo "$again/$(basename "$msi")")
  mkdir -p "$work/tables$n" "$work/streams$n" "$work/files$n"
  # msidump writes a table's binary fields into the current folder.
  (cd "$work/tables$n" && msidump -d . -t "$from" >/dev/null) || fail "msidump -t $from"
  (cd "$work/streams$n" && msidump -s "$from" >/dev/null) || fail "msidump -s $from"
  msiextract -C "$work/files$n" "$from" >/dev/null || fail "msiextract $from"
done
same_tree "the MSIs' tables (msidump -t)" "$work/tables1" "$work/tables2"
same_tree "the MSIs' streams (msidump -s)" "$work/streams1" "$work/streams2"
same_tree "the MSIs' files (msiextract)" "$work/files1" "$work/files2"
same_bytes "$(basename "$msi")" "$msi" "$again/$(basename "$msi")"
unzip -q "$zip" -d "$work/zip"
same_bytes "the saver in the zip" "$scr" "$work/zip/Quillomarent.scr"
same_bytes "the saver in the MSI" "$scr" "$(find "$work/files1" -name Quillomarent.scr | head -n1)"

# The debug zip holds the debug information alone; the program none of it, only its link.
expect_eq "the debug zip's entries" "Quillomarent.scr.debug" "$(zipinfo -1 "$debug_zip" | paste -sd' ')"
unzip -q "$debug_zip" -d "$work/debug_zip"
same_bytes "the debug information in the debug zip" "$debug" "$work/debug_zip/Quillomarent.scr.debug"
expect_eq "the zip's entries" "Quillomarent.scr README.txt LICENSE.txt" "$(zipinfo -1 "$zip" | paste -sd' ')"
# Its read-me speaks of what the zip holds, not of the MSI, which is not in it.
for entry in Quillomarent.scr README.txt LICENSE.txt; do
  check "the zip's read-me names $entry" grep -qF "$entry" "$work/zip/README.txt"
done
expect_eq "lines of the zip's read-me that speak of an MSI" "" "$(grep -i 'msi' "$work/zip/README.txt")"
expect_eq "debug sections in Quillomarent.scr" "" \
  "$(x86_64-w64-mingw32-objdump -h "$scr" | awk '$2 ~ /^\.debug/ {print $2}' | paste -sd' ')"
check "debug sections in Quillomarent.scr.debug" bash -c \
  "x86_64-w64-mingw32-objdump -h '$debug' | grep -q ' \.debug_info '"
# .gnu_debuglink: the file's name, zero-padded to 4 bytes, then the CRC-32 of its bytes
# (the one gzip's trailer carries), little-endian.
x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/link" "$scr" "$work/scr-copy" 2>>"$work/objcopy.log" ||
  fail "no .gnu_debuglink in Quillomarent.scr"
expect_eq "the debug link's file name" Quillomarent.scr.debug "$(head -c 22 "$work/link" 2>/dev/null)"
expect_eq "the debug link's CRC" "$(gzip -c "$debug" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')" \
  "$(tail -c 4 "$work/link" 2>/dev/null | od -An -tx1 | tr -d ' \n')"
# What a debugger finds: nothing in the program alone; with the debug file beside it, the
# compilation units, read from that file.
mkdir -p "$work/alone" "$work/beside"
cp "$scr" "$work/alone/" && cp "$scr" "$work/debug_zip/Quillomarent.scr.debug" "$work/beside/"
expect_eq "compilation units the program alone gives a debugger" 0 \
  "$(x86_64-w64-mingw32-objdump --dwarf=info "$work/alone/Quillomarent.scr" 2>/dev/null | grep -c DW_TAG_compile_unit)"
units=$(x86_64-w64-mingw32-objdump --dwarf=info "$work/beside/Quillomarent.scr" 2>/dev/null | tee "$work/dwarf" |
  grep -c DW_TAG_compile_unit)
check "with Quillomarent.scr.debug beside it, $units compilation units" test "$units" -gt 0
check "read through the link" grep -q 'loaded from .*/Quillomarent\.scr\.debug)' "$work/dwarf"

# Neither build's folders, nor a link time, in the program itself.
for file in "$scr" "$debug"; do
  for folder in "$src" "$build" "$(dirname "$again")"; do
    if grep -q -aF "$folder" "$file"; then
      fail "$(basename "$file") names $folder"
    else
      pass "$(basename "$file") does not name $folder"
    fi
  done
done
for file in "$scr" "$debug"; do
  stamp=$(x86_64-w64-mingw32-objdump -p "$file" | awk '$1 == "Time/Date" {$1 = ""; print}')
  if TZ=UTC LC_ALL=C x86_64-w64-mingw32-objdump -p "$file" | grep -q '^Time/Date.*Jan  1 00:00:00 1970'; then
    pass "$(basename "$file"): no link time (PE time stamp 0)"
  else
    fail "$(basename "$file"): a time in the PE header:$stamp"
  fi
done
# The Debian package from the native tree as make package-linux makes it: configured
# again (the date of the last commit is read then), built, then cpack.
if [ -f "$native/CPackConfig.cmake" ] && [ -x "$native/bin/quillomarent" ]; then
  if cmake "$native" >"$work/cpack.log" 2>&1 &&
     cmake --build "$native" -j 4 --target quillomarent_linux quillo_manpage quillo_debian_docs >>"$work/cpack.log" 2>&1 &&
     cpack --config "$native/CPackConfig.cmake" -G DEB -B "$work/deb" >>"$work/cpack.log" 2>&1; then
    deb=$(ls "$work"/deb/quillomarent_*.deb 2>/dev/null | head -n1)
    same_bytes "$(basename "$deb")" "$deb" "$(ls "$again"/deb/quillomarent_*.deb | head -n1)"
    # What differs when it differs: the members' dates, or the hack's build id.
    dpkg-deb -x "$deb" "$work/deb/root"
    id=$(readelf -n "$work/deb/root/usr/libexec/xscreensaver/quillomarent" | awk '/Build ID/ {print $3}')
    check "the hack carries a build id ($id)" test -n "$id"
    expect_eq "the package's member dates, from the last commit" "$(TZ=UTC date -d "@$(git -C "$src" log -1 --format=%ct)" '+%Y-%m-%d %H:%M')" \
      "$(dpkg-deb -c "$deb" | awk '{print $4, $5}' | sort -u | paste -sd' ')"
  else
    fail "cpack in $native: $(tail -n 3 "$work/cpack.log")"
  fi
else
  fail "no built native tree in $native (make native first)"
fi
