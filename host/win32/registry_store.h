// The settings' store: four REG_DWORD values and the saver's fifth, "Monitors", under
// HKEY_CURRENT_USER "Software\Vantorix\Quillomarent". Nothing is cached; every call
// opens and closes the key.
#pragma once

// Fills Settings from the store; BaseColour is the scene session's to derive. Each value
// that is missing or longer than 4 bytes takes its default (215, 24, 5, 15), as do all
// four when there is no key, and no key is created; a shorter one is read with the rest
// zero.
void LoadSettings();
// The saver's "Monitors" value, read afresh: true (a scene per monitor) when the key or
// the value is absent, longer than 4 bytes, or any number but 0; false for 0 (one scene
// over the whole virtual screen). Read like the four settings; never written here.
bool LoadPerMonitorSetting();
// Writes the four settings as REG_DWORD (Coverage and ChangeRate truncated toward
// zero), creating the key; "Monitors" stays as it is. Answers 0 (ERROR_SUCCESS) when the
// key was created and every write succeeded, else the system error code of the first
// step that failed: a key that cannot be created writes nothing, and a failed write does
// not stop the later ones.
long SaveSettings();
