#!/usr/bin/env bash
# How often the saver draws on two monitors, and how soon a key ends it beside a CPU
# hog: pace_inner.sh in a nested session with two small monitors side by side (Xephyr
# inside an Xvfb), small so that a saver drawing as fast as the machine allows would
# draw far more often than the display's 60 Hz.
. "$(dirname "$0")/lib.sh"

nested_session pace "$(dirname "$0")/pace_inner.sh" QUILLO_SCREEN=1300x400x24 \
  QUILLO_MONITORS="640x360+0+0 640x360+640+0"
