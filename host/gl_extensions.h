// Whether an OpenGL or WGL extension string names an extension. No window needed, so
// tested natively.
#pragma once

// True when `list` (names separated by spaces, as the drivers give them) holds `name`
// as a whole name: "WGL_EXT_swap_control" is not found in "WGL_EXT_swap_control_tear".
// A null or empty list, or an empty name, holds nothing.
bool ExtensionListed(const char* list, const char* name);
