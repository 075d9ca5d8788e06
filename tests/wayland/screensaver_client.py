#!/usr/bin/python3
# screensaver_client.py: one client of org.freedesktop.ScreenSaver on the session bus,
# a connection of its own that lives until stdin closes. It prints "ready" and its unique
# name, then answers each line on stdin with one line:
#   inhibit PATH APP   -> the cookie Inhibit gave
#   uninhibit PATH C   -> "ok", or the D-Bus error's name
#   active PATH        -> "1" or "0" (GetActive)
#   simulate PATH      -> "ok" (SimulateUserActivity)
#   own                -> "owned", or what RequestName answered (it takes the name itself)
# PATH is the object path, /org/freedesktop/ScreenSaver or /ScreenSaver.
import sys

import dbus

NAME = "org.freedesktop.ScreenSaver"
bus = dbus.SessionBus()


def service(path):
    return dbus.Interface(bus.get_object(NAME, path, introspect=False), NAME)


print("ready", bus.get_unique_name(), flush=True)
for line in sys.stdin:
    words = line.split()
    try:
        if words[0] == "inhibit":
            reply = int(service(words[1]).Inhibit(words[2], "a test"))
        elif words[0] == "uninhibit":
            service(words[1]).UnInhibit(dbus.UInt32(int(words[2])))
            reply = "ok"
        elif words[0] == "active":
            reply = int(bool(service(words[1]).GetActive()))
        elif words[0] == "simulate":
            service(words[1]).SimulateUserActivity()
            reply = "ok"
        elif words[0] == "own":
            got = bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
            reply = "owned" if got == dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER else f"request-name {got}"
        else:
            reply = "unknown command"
    except dbus.exceptions.DBusException as error:
        reply = error.get_dbus_name()
    print(reply, flush=True)
