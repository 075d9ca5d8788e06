#!/usr/bin/env bash
# The saver on an X server without GLX, where no pixel format can be had: a nested
# session of its own (its own prefix and Xvfb, started with -extension GLX) runs
# no_glx_inner.sh. Afterwards nothing of that session may be left.
. "$(dirname "$0")/lib.sh"

nested_session nested "$(dirname "$0")/no_glx_inner.sh" QUILLO_XVFB_ARGS="-extension GLX"
