#!/usr/bin/env bash
# The buffers the compositor receives from the saver are XRGB8888: 8 bits a colour, no
# alpha, never the 10-bit XRGB2101010 that EGL lists first and that compositors' software
# paths copy slowly. Read from the saver's own protocol log (WAYLAND_DEBUG=1): each
# wl_shm_pool.create_buffer names its format last (XRGB8888 is 1 there), a dmabuf's
# zwp_linux_buffer_params_v1.create names its DRM fourcc ('XR24', 875713112).
. "$(dirname "$0")/lib.sh"
start_sway sway "$TWO_OUTPUTS"

saver_logged debug "$E2E_TMP/debug.log" --seed 3
check "the saver draws on HEADLESS-1" wait_for sphere_on HEADLESS-1 480 270
check "and on HEADLESS-2" wait_for sphere_on HEADLESS-2 640 360
kill -TERM "$(pid_of debug)"
expect_eq "SIGTERM ends it by the signal" 143 "$(wait_exit debug)"

made=$(buffers_made "$E2E_TMP/debug.log" | sort -u)
echo "buffers made: $(echo "$made" | tr '\n' ';')"
expect_eq "buffers of HEADLESS-1's size (480x270) were made" yes "$(grep -q '^480x270 ' <<<"$made" && echo yes)"
expect_eq "buffers of HEADLESS-2's size (640x360, scale 2) were made" yes "$(grep -q '^640x360 ' <<<"$made" && echo yes)"
expect_eq "every buffer is XRGB8888" "" "$(grep -v -e ' shm 1$' -e ' dmabuf 875713112$' <<<"$made")"
