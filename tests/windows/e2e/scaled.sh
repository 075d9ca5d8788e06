#!/usr/bin/env bash
# The program at 150 % display scale: a nested session of its own at 144 dots per inch
# runs scaled_inner.sh, and its colour strip must lie under the MainColour slider's track
# as this session's strip does at 100 %.
. "$(dirname "$0")/lib.sh"

dialog_strip "100 %" "$E2E_TMP/strip-100"
nested_session scaled "$(dirname "$0")/scaled_inner.sh" QUILLO_LOGPIXELS=144

read -r first100 last100 _ track100 <"$E2E_TMP/strip-100"
read -r first150 last150 _ track150 <"$E2E_TMP/scaled/strip" 2>/dev/null
if [ -n "${track100:-}" ] && [ -n "${track150:-}" ]; then
  # Otherwise the nested dialog was never scaled, and the strips agree for nothing.
  ratio=$((track150 * 100 / track100))
  check "the slider's track at 150 % is 1.5 times as long as at 100 % ($track150 px against $track100 px)" \
    test "$ratio" -ge 145 -a "$ratio" -le 155
  # Within 1 % of the track: the track's ends are not scaled exactly as the dialog is.
  for end in first last; do
    at100=${end}100 at150=${end}150
    check "the strip's $end column at 150 % (${!at150}) where it is at 100 % (${!at100}), in thousandths of the track" \
      test $((${!at150} - ${!at100})) -le 10 -a $((${!at100} - ${!at150})) -le 10
  done
else
  fail "no strip extent at one of the scales"
fi
