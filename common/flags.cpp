#include "common/flags.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "settings/settings.h"

bool ParseInteger(const char* text, int64_t lo, int64_t hi, int64_t* out) {
  if (text == nullptr || *text == '\0') return false;
  const char* p = text;
  if (*p == '-') ++p;
  if (*p < '0' || *p > '9') return false;  // strtoll would also take blanks and '+'
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
  *out = value;
  return true;
}

bool ParseFinite(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // The settings are single-precision: a value past FLT_MAX would not survive the
  // conversion (undefined in C++), so it is refused like infinity.
  if (errno != 0 || *end != '\0' || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return false;
  *out = value;
  return true;
}

SettingFlags DefaultSettingFlags() {
  return SettingFlags{DefaultMainColour, DefaultCoverage, DefaultChangeRate, DefaultSpawnPoints};
}

bool ParseSettingFlag(const char* flag, const char* value, SettingFlags* flags, bool* ok) {
  if (std::strcmp(flag, "--main-colour") == 0) *ok = ParseInteger(value, INT32_MIN, INT32_MAX, &flags->MainColour);
  else if (std::strcmp(flag, "--spawn-points") == 0) *ok = ParseInteger(value, INT32_MIN, INT32_MAX, &flags->SpawnPoints);
  else if (std::strcmp(flag, "--coverage") == 0) *ok = ParseFinite(value, &flags->Coverage);
  else if (std::strcmp(flag, "--change-rate") == 0) *ok = ParseFinite(value, &flags->ChangeRate);
  else return false;
  return true;
}

SettingsRecord SettingsFromFlags(const SettingFlags& flags) {
  return SettingsRecord{int32_t(flags.MainColour), float(flags.Coverage), float(flags.ChangeRate),
                        int32_t(flags.SpawnPoints)};
}
