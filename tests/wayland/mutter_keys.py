#!/usr/bin/python3
# mutter_keys.py: keys through mutter's RemoteDesktop D-Bus API, run on mutter's
# session bus as its user. It opens one remote-desktop session and keeps it (mutter
# ends a session when the connection that made it goes), prints "ready", then for each
# line on stdin presses and releases the q key (evdev code 16) and prints "ok".
import sys

import dbus

KEY_Q = 16

bus = dbus.SessionBus()
desktop = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                         "org.gnome.Mutter.RemoteDesktop")
path = desktop.CreateSession()
session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path), "org.gnome.Mutter.RemoteDesktop.Session")
session.Start()
print("ready", flush=True)
for line in sys.stdin:
    session.NotifyKeyboardKeycode(dbus.UInt32(KEY_Q), True)
    session.NotifyKeyboardKeycode(dbus.UInt32(KEY_Q), False)
    print("ok", flush=True)
session.Stop()
