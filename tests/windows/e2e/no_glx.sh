#!/usr/bin/env bash
# The saver on an X server without GLX, where no pixel format can be had: a nested
# session of its own (its own prefix and Xvfb, started with -extension GLX) runs
# no_glx_inner.sh. Afterwards nothing of that session may be left.
. "$(dirname "$0")/lib.sh"
[ -x "${QUILLO_WINE_SESSION:-}" ] || { fail "QUILLO_WINE_SESSION does not name tools/wine-session"; exit; }

mkdir -p "$E2E_TMP/nested"
QUILLO_XVFB_ARGS="-extension GLX" "$QUILLO_WINE_SESSION" \
  bash "$(dirname "$0")/no_glx_inner.sh" "$E2E_TMP/nested" >"$E2E_TMP/nested.log" 2>&1 </dev/null
status=$?
sed 's/^/  nested: /' "$E2E_TMP/nested.log"
expect_eq "the nested session's checks" 0 "$status"

nested_prefix=$(cat "$E2E_TMP/nested/prefix" 2>/dev/null)
nested_xvfb=$(cat "$E2E_TMP/nested/xvfb" 2>/dev/null)
if [ -n "$nested_prefix" ] && [ -n "$nested_xvfb" ]; then
  echo "$nested_prefix $nested_xvfb" >>"$E2E_STATE/nested-sessions"
  check "the nested Xvfb ($nested_xvfb) has ended" bash -c "! kill -0 $nested_xvfb 2>/dev/null"
  left=$(prefix_processes "$nested_prefix" 'wine|\.exe|\.scr' | tr '\n' ' ')
  expect_eq "processes of the nested prefix left running" "" "$left"
  check "the nested prefix is removed" test ! -e "$nested_prefix"
else
  fail "the nested session did not report its prefix and Xvfb"
fi
