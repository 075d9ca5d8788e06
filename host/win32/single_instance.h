// Which windows belong to another run of a saver, as the window's class name tells:
// a preview is never placed inside one. Portable, so the rule is tested natively;
// the program asks the platform for the class name (host/win32/startup.cpp).
#pragma once

// Whether a window can take a preview child, from its class name (null when the handle
// names no window). The desktop ("#32769": a screen-sized child there has nothing to end
// it) and a window of the saver's own class "WindowsScreenSaverClass" (a preview inside a
// running saver takes its keys) cannot; names compare as the platform compares class
// names, without regard to case. By class, not handle: a window answers to more than
// one handle value.
bool CanHostPreview(const char* className);
