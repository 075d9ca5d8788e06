#!/usr/bin/python3
# kwin_screenshot.py OUTPUT: one output's picture from KWin's ScreenShot2 D-Bus
# interface, as a binary PPM on stdout. Run on KWin's session bus, as its user. KWin
# writes the raw pixels into the pipe it is given and answers with their layout: rows
# of `stride` bytes, QImage's 32-bit formats, which lie in memory as B, G, R, A on a
# little-endian machine; the PPM takes R, G, B.
import os
import sys

import dbus

# QImage::Format values KWin answers with: RGB32, ARGB32, ARGB32_Premultiplied. The
# picture is opaque, so premultiplied or not, the colour bytes are the same.
FOUR_BYTE_FORMATS = (4, 5, 6)

bus = dbus.SessionBus()
shots = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
read_end, write_end = os.pipe()
layout = shots.CaptureScreen(sys.argv[1], {"native-resolution": True}, dbus.types.UnixFd(write_end))
os.close(write_end)
chunks = []
while True:
    chunk = os.read(read_end, 1 << 20)
    if not chunk:
        break
    chunks.append(chunk)
raw = b"".join(chunks)
width, height, stride, fmt = (int(layout[k]) for k in ("width", "height", "stride", "format"))
if fmt not in FOUR_BYTE_FORMATS or len(raw) < stride * height:
    sys.exit("kwin_screenshot.py: format %d, %d bytes for %dx%d at stride %d" % (fmt, len(raw), width, height, stride))
rows = b"".join(raw[y * stride:y * stride + width * 4] for y in range(height))
rgb = bytearray(width * height * 3)
rgb[0::3] = rows[2::4]
rgb[1::3] = rows[1::4]
rgb[2::3] = rows[0::4]
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)
