#!/usr/bin/env bash
# quillomarent.6: renders without warnings, has the sections of a hack's manual page,
# and names exactly the flags the hack's usage text names, each with an entry of its
# own under OPTIONS.
. "$(dirname "$0")/lib.sh"
page="$QUILLO_SOURCE/host/x11/quillomarent.6"
LC_ALL=C groff -man -Tascii -P -cbou -ww "$page" >"$E2E_TMP/page.txt" 2>"$E2E_TMP/groff.err"
expect_eq "groff's warnings" "" "$(cat "$E2E_TMP/groff.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "SEE ALSO"; do
  check "section $section" grep -qx "$section" "$E2E_TMP/page.txt"
done
for variable in DISPLAY XSCREENSAVER_WINDOW WAYLAND_DISPLAY; do
  check "ENVIRONMENT names $variable" \
    grep -qE "^       $variable( |$)" <(sed -n '/^ENVIRONMENT$/,/^[A-Z]/p' "$E2E_TMP/page.txt")
done

usage=$(usage_flags)
check "the usage text names flags" test -n "$usage"
in_page=$(grep -o -- '--[a-z][a-z-]*' "$E2E_TMP/page.txt" | sort -u)
entries=$(sed -n '/^\.TP/{n;s/^\.B \\-\\-\([a-z\\-]*\).*/--\1/p}' "$page" | sed 's/\\-/-/g' | sort -u)
expect_eq "flags in the page against the usage text" "$(echo $usage)" "$(echo $in_page)"
expect_eq "option entries against the usage text" "$(echo $usage)" "$(echo $entries)"
