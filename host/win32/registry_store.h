// The settings' store: four REG_DWORD values under HKEY_CURRENT_USER
// "Software\Vantorix\Quillomarent". Nothing is cached; every call opens and closes the key.
#pragma once

// Fills Settings from the store, then SetBaseColour(MainColour). No key: the defaults
// (215, 24, 5, 15), and no key is created. A missing value, or one longer than 4
// bytes, keeps the value in memory; a shorter one is read with the rest zero.
void LoadSettings();
// Writes the four settings as REG_DWORD (Coverage and ChangeRate truncated toward
// zero), creating the key. A key that cannot be created writes nothing.
void SaveSettings();
