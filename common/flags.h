// Number parsing for the command-line tools: the whole text must be the number, in
// range; anything else is refused so a typo never runs with a silent default.
#pragma once
#include <cstdint>

#include "settings/settings.h"

// Decimal integer from lo to hi (inclusive), optional leading '-'.
bool ParseInteger(const char* text, int64_t lo, int64_t hi, int64_t* out);
// Decimal number (strtod syntax) that is finite in single precision, no trailing
// characters.
bool ParseFinite(const char* text, double* out);

// The four settings as flags give them; starts at the defaults of an empty store.
struct SettingFlags {
  int64_t MainColour;   // --main-colour, any signed 32-bit value
  double Coverage;      // --coverage, any number finite in single precision
  double ChangeRate;    // --change-rate, any number finite in single precision
  int64_t SpawnPoints;  // --spawn-points, any signed 32-bit value
};
SettingFlags DefaultSettingFlags();
// Whether `flag` is one of --main-colour, --coverage, --change-rate, --spawn-points;
// if it is, *ok tells whether `value` (null when missing) parsed into *flags.
bool ParseSettingFlag(const char* flag, const char* value, SettingFlags* flags, bool* ok);
// The settings record the flags give, in single precision where the record is.
// Values the scene cannot take are bounded where it draws them.
SettingsRecord SettingsFromFlags(const SettingFlags& flags);
