// The settings' store: four REG_DWORD values and the saver's fifth, "Monitors", under
// HKEY_CURRENT_USER "Software\Vantorix\Quillomarent". Nothing is cached; every call
// opens and closes the key.
#pragma once

// Fills Settings from the store; BaseColour is the scene session's to derive. No key:
// the defaults (215, 24, 5, 15), and no key is created. A missing value, or one longer
// than 4 bytes, keeps the value in memory; a shorter one is read with the rest zero.
void LoadSettings();
// The saver's "Monitors" value, read afresh: true (a scene per monitor) when the key or
// the value is absent, longer than 4 bytes, or any number but 0; false for 0 (one scene
// over the whole virtual screen). Read like the four settings; never written here.
bool LoadPerMonitorSetting();
// Writes the four settings as REG_DWORD (Coverage and ChangeRate truncated toward
// zero), creating the key; "Monitors" stays as it is. A key that cannot be created
// writes nothing.
void SaveSettings();
