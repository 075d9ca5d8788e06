// The settings' store: four REG_DWORD values and the saver's fifth, "Monitors", under
// HKEY_CURRENT_USER "Software\Vantorix\Quillomarent". Nothing is cached; every call
// opens and closes the key.
#pragma once

// Fills Settings from the store; BaseColour is the scene session's to derive. A REG_SZ
// or REG_EXPAND_SZ value is read as the decimal number it holds (StoredTextNumber: "85"
// is 85); any other string takes its default. A value of another type is read as its
// bytes: longer than 4 bytes takes its default, shorter is read with the rest zero. A
// missing value takes its default (215, 24, 5, 15), as do all four when there is no key,
// and no key is created.
void LoadSettings();
// The saver's "Monitors" value, read afresh: true (a scene per monitor) when the key or
// the value is absent, not read (longer than 4 bytes, or a string that is no decimal
// number: "" too), or any number but 0; false for 0 or "0" (one scene over the whole
// virtual screen). Read like the four settings; never written here.
bool LoadPerMonitorSetting();
// Writes the four settings as REG_DWORD (Coverage and ChangeRate truncated toward
// zero), creating the key; "Monitors" stays as it is. Answers 0 (ERROR_SUCCESS) when the
// key was created and every write succeeded, else the system error code of the first
// step that failed: a key that cannot be created writes nothing, and a failed write does
// not stop the later ones.
long SaveSettings();
