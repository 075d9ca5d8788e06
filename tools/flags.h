// Number parsing for the command-line tools: the whole text must be the number, in
// range; anything else is refused so a typo never runs with a silent default.
#pragma once
#include <cstdint>

// Decimal integer from lo to hi (inclusive), optional leading '-'.
bool ParseInteger(const char* text, int64_t lo, int64_t hi, int64_t* out);
// Finite decimal number (strtod syntax), no trailing characters.
bool ParseFinite(const char* text, double* out);
