#!/usr/bin/env bash
# make-packages.sh OUT_DIR VERSION PRODUCT_CODE SCR DEBUG ICON WXS README LICENCE
# Writes OUT_DIR/Quillomarent-VERSION-x64.msi and .zip, and Quillomarent-VERSION-x64-debug.zip
# with DEBUG (the saver's debug information, Quillomarent.scr.debug, which SCR names in
# its .gnu_debuglink), removing the packages of other versions there. The same inputs give the same bytes in any folder at any time: fixed
# file dates and order, and a package code taken from the contents.
set -euo pipefail
[ $# -eq 9 ] || { echo "usage: $0 OUT_DIR VERSION PRODUCT_CODE SCR DEBUG ICON WXS README LICENCE" >&2; exit 2; }
out=$1 version=$2 product_code=$3 scr=$4 debug=$5 icon=$6 wxs=$7 readme=$8 licence=$9
# The tables of the dialog that ends an install with the full interface (see below).
exit_dialog=$(cd "$(dirname "$0")/exit-dialog" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
base="$out/Quillomarent-$version-x64"
stage=$(mktemp -d "${TMPDIR:-/tmp}/quillo-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT

cp "$scr" "$stage/Quillomarent.scr"
# The name the saver's .gnu_debuglink gives: a debugger looks for it beside the saver.
cp "$debug" "$stage/Quillomarent.scr.debug"
cp "$icon" "$stage/Quillomarent.ico"
# Notepad's line ends, for the texts a Windows user opens.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$readme" >"$stage/README.txt"
sed -e 's/$/\r/' "$licence" >"$stage/LICENSE.txt"
chmod 644 "$stage"/*
# The zip's entries and the MSI's cabinet carry each file's date: one fixed date for all,
# the earliest a zip can hold, read in UTC.
export TZ=UTC
touch -t 198001010000 "$stage"/*

find "$out" -maxdepth 1 \( -name 'Quillomarent-*-x64.msi' -o -name 'Quillomarent-*-x64.zip' \
  -o -name 'Quillomarent-*-x64-debug.zip' \) -delete
# -X: no owner ids or extra time stamps; the entries in the order named.
(cd "$stage" && zip -X -q "$base.zip.part" Quillomarent.scr README.txt LICENSE.txt)
mv "$base.zip.part" "$base.zip"
(cd "$stage" && zip -X -q "$base-debug.zip.part" Quillomarent.scr.debug)
mv "$base-debug.zip.part" "$base-debug.zip"

# wixl takes the files' names relative to the folder it runs in, and stamps the summary's
# dates from the clock: libfaketime gives it the files' date instead, with the clock
# stopped (a date without @), so a slow run on a loaded machine is not stamped a second
# later. Preloaded here, not through faketime(1), which fails at random where a process
# ended by a signal left libfaketime's semaphore under the pid it gets.
libfaketime=$("$(dirname "$0")/../../tools/libfaketime")
# The Installed apps entry's size: what the one file takes, in whole kilobytes up.
size_kb=$((($(stat -c %s "$stage/Quillomarent.scr") + 1023) / 1024))
(cd "$stage" && FAKETIME='1980-01-01 00:00:00' LD_PRELOAD="$libfaketime" wixl -a x64 -D "Version=$version" -D "ProductCode=$product_code" \
  -D Scr=Quillomarent.scr -D Icon=Quillomarent.ico -D "SizeKb=$size_kb" -o "$base.msi.part" "$wxs")
# What wixl 0.101 cannot express, added to its database: the File table's version and
# language (wixl leaves them empty and hashes the file as an unversioned one, so an
# upgrade would compare hashes, not versions), the component's registry values written
# after the product's registration (whose EstimatedSize Wine's installer writes as 0,
# and which they then correct; Windows writes the same value, from ARPSIZE), and a dialog at the end of an install run
# with the full interface (a double-click, UILevel 5), which says that the saver is
# installed and where to choose it; wixl has no UI elements. The reduced and basic
# interfaces (/qr, /qb, /passive) and a silent install (/qn) show no dialog that waits for
# a click, and a removal of an installed product none.
msibuild "$base.msi.part" \
  -q "UPDATE \`File\` SET \`Version\` = '$version', \`Language\` = '2057' WHERE \`File\` = 'QuillomarentScr'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'QuillomarentScr'" \
  -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 6450 WHERE \`Action\` = 'WriteRegistryValues'" \
  -i "$exit_dialog/Dialog.idt" -i "$exit_dialog/Control.idt" -i "$exit_dialog/ControlEvent.idt" \
  -i "$exit_dialog/TextStyle.idt" \
  -q "INSERT INTO \`InstallUISequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('ExitDialog', 'NOT Installed AND UILevel = 5', -1)"
# It stamps a random package code too; one taken from everything that goes into the package
# names the same package the same way every time (a UUID of version 5's form).
h=$(cat <(printf '%s %s\n' "$version" "$product_code") "$wxs" "$0" "$exit_dialog"/*.idt "$stage/Quillomarent.scr" \
  "$stage/Quillomarent.ico" |
  sha256sum | cut -c1-32)
variant=$(printf '%x' $(((0x${h:16:1} & 3) | 8)))
package_code=$(printf '%s-%s-5%s-%s%s-%s' "${h:0:8}" "${h:8:4}" "${h:13:3}" "$variant" "${h:17:3}" "${h:20:12}" | tr a-f A-F)
msibuild "$base.msi.part" -s "Quillomarent Screen Saver" Vantorix "x64;2057" "{$package_code}"
mv "$base.msi.part" "$base.msi"
