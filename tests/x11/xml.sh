#!/usr/bin/env bash
# quillomarent.xml, the hack's dialog in xscreensaver-settings: well-formed, every flag
# it names is one the hack accepts, each slider's range and default are the ones the
# hack's --help gives (its flag table), and each slider's low, high and default value
# runs and ends by SIGTERM when sent one (status 143). The sliders against the Windows
# dialog's labels, ranges and defaults: natively, in dialog_file_test.cpp.
. "$(dirname "$0")/lib.sh"
xml="$QUILLO_SOURCE/host/x11/quillomarent.xml"
check "quillomarent.xml is well-formed" xmllint --noout "$xml"
xpath() { xmllint --xpath "$1" "$xml" 2>/dev/null; }

accepted=$(usage_flags)
for arg in $(xpath '//@arg | //@arg-set' | grep -o -- '"-[^ "]*' | tr -d '"' | sort -u); do
  check "the XML's $arg is a flag the hack accepts" grep -qx -- "$arg" <<<"$accepted"
done
expect_eq "the command the daemon runs" "--root" "$(xpath 'string(//command/@arg)')"
expect_eq "the frame-rate box" "Show frame rate=--fps" \
  "$(xpath 'string(//boolean[@id="showfps"]/@_label)')=$(xpath 'string(//boolean[@id="showfps"]/@arg-set)')"

# xscreensaver-settings shows the description's last paragraph apart, centred, as the
# credit line "Written by WHO; YEAR.": the holder and year of LICENSE's copyright line.
credit=$(xpath 'string(//_description)' | sed 's/[[:space:]]*$//' | awk -v RS= 'NF {last = $0} END {print last}')
expect_eq "the description's last paragraph, the credit line" \
  "$(sed -n 's/^Copyright (c) \([0-9]*\) \(.*\)$/Written by \2; \1./p' "$QUILLO_SOURCE/LICENSE")" "$credit"

sliders=$(xpath '//number[@type="slider"]/@id' | grep -o '"[^"]*"' | tr -d '"')
check "the file has sliders" test -n "$sliders"
# --help's "(LOW to HIGH; default DEFAULT)" of each flag: the table the hack parses with.
help=$("$QUILLO_HACK" --help)
for id in $sliders; do
  node="//number[@id=\"$id\"]"
  flag=$(xpath "string($node/@arg)")
  flag=${flag% %}
  in_xml="$(xpath "string($node/@low)") to $(xpath "string($node/@high)"); default $(xpath "string($node/@default)")"
  in_help=$(sed -n "s/^  $flag [A-Z]* .*(\(.*\))\$/\1/p" <<<"$help")
  # The daemon's frame-rate slider spans 0.1 s; the hack takes pauses up to 10 s.
  # The dialog is XScreenSaver's: its --delay default is the X11 one, without --wayland's.
  [ "$flag" == --delay ] && { in_xml=${in_xml#*; }; in_help=${in_help#*; }; in_help=${in_help%%, with --wayland*}; }
  expect_eq "$flag: the dialog's range and default against the hack's --help" "$in_help" "$in_xml"
done

start_x -screen 0 320x240x24
# drawn_in FILE WINDOW: anything is drawn in the 160 x 120 WINDOW now.
drawn_in() { shot_window "$1" "$2" && [ "$(lit_percent "$1" 160x120+0+0)" -gt 0 ]; }
runs=0
for id in $sliders; do
  node="//number[@id=\"$id\"]"
  flag=$(xpath "string($node/@arg)")
  flag=${flag% %}
  for value in $(xpath "string($node/@low)") $(xpath "string($node/@high)") $(xpath "string($node/@default)"); do
    runs=$((runs + 1))
    # A fresh window each time, handed over as the daemon hands over its own.
    open_window 160 120 || continue
    XSCREENSAVER_WINDOW=$WIN_ID hack "run$runs" --root "$flag" "$value" --fps
    drew=blank
    wait_for drawn_in "$E2E_TMP/run.png" "$WIN_ID" && drew=drawn
    kill -TERM "$(cat "$E2E_TMP/run$runs.pid")"
    expect_eq "$flag $value: drew, then SIGTERM ends it" "drawn 143" "$drew $(wait_exit "run$runs")"
    close_window
  done
done
