#!/usr/bin/env bash
# quillomarent.6 as the build configures it: renders without warnings, has the sections
# of a hack's manual page, carries the project's version in its footer, names exactly
# the flags of the hack's usage text, each with an entry of its own under OPTIONS, and
# each entry names the range and the default that the hack's --help gives.
. "$(dirname "$0")/lib.sh"
page="$QUILLO_BUILD/host/x11/quillomarent.6"
LC_ALL=C groff -man -Tascii -P -cbou -ww "$page" >"$E2E_TMP/page.txt" 2>"$E2E_TMP/groff.err"
expect_eq "groff's warnings" "" "$(cat "$E2E_TMP/groff.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "SEE ALSO"; do
  check "section $section" grep -qx "$section" "$E2E_TMP/page.txt"
done
for variable in DISPLAY XSCREENSAVER_WINDOW WAYLAND_DISPLAY; do
  check "ENVIRONMENT names $variable" \
    grep -qE "^       $variable( |$)" <(sed -n '/^ENVIRONMENT$/,/^[A-Z]/p' "$E2E_TMP/page.txt")
done
expect_eq "the footer's version" "Quillomarent $QUILLO_VERSION" \
  "$(tail -n 1 "$E2E_TMP/page.txt" | grep -o 'Quillomarent [0-9][0-9.]*')"
expect_eq "the hack's --version" "quillomarent $QUILLO_VERSION" "$("$QUILLO_HACK" --version)"

usage=$(usage_flags)
check "the usage text names flags" test -n "$usage"
in_page=$(grep -o -- '--[a-z][a-z-]*' "$E2E_TMP/page.txt" | sort -u)
entries=$(sed -n '/^\.TP/{n;s/^\.B \\-\\-\([a-z\\-]*\).*/--\1/p}' "$page" | sed 's/\\-/-/g' | sort -u)
expect_eq "flags in the page against the usage text" "$(echo $usage)" "$(echo $in_page)"
expect_eq "option entries against the usage text" "$(echo $usage)" "$(echo $entries)"

# Each entry on one line ("--flag|text"), from the page set without line breaks.
LC_ALL=C groff -man -Tascii -P -cbou -rLL=2000n "$page" 2>/dev/null | sed -n '/^OPTIONS$/,/^[A-Z]/p' | awk '
  /^       --/ { if (f) print f "|" b; f = $1; sub(/^ +--[a-z-]+( [A-Z]+)?/, ""); b = $0; next }
  /^          / && f { b = b " " $0; next }
  { if (f) print f "|" b; f = "" }
  END { if (f) print f "|" b }' >"$E2E_TMP/entries"
# --help's lines: "  --flag [VALUE]  what it does (RANGE; default DEFAULT)".
checked=0
while read -r flag values; do
  entry=$(grep -- "^$flag|" "$E2E_TMP/entries" | tr -s ' ')
  range=$(grep -o '^[-0-9.]* to [-0-9.]*' <<<"$values")
  default=$(grep -o 'default [-0-9.]*$' <<<"$values" | cut -d' ' -f2)
  [ -n "$range" ] && { checked=$((checked + 1)); check "$flag: the page names its range, $range" grep -qF -- "$range" <<<"$entry"; }
  [ -n "$default" ] && check "$flag: the page names its default, $default" grep -qF -- "Default: $default" <<<"$entry"
done < <("$QUILLO_HACK" --help | sed -n 's/^  \(--[a-z-]*\) .*(\(.*\))$/\1 \2/p')
expect_eq "entries whose range was checked (the four settings, --seed, --frames, --delay, --idle, --lock-after, --shown-fd)" 10 "$checked"
