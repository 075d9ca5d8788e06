/*
 * Converts whole texts to numbers and stores the result only on success, so a refusal leaves the
 * caller's value as it was.
 */
#include "tools/flags.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ParseInteger(const char* text, int64_t lo, int64_t hi, int64_t* out) {
  if (text == nullptr || *text == '\0') return false;
  const char* p = text;
  if (*p == '-') ++p;
  if (*p < '0' || *p > '9') return false;  // strtoll would also take blanks and '+'
  // strtoll never clears errno, so an error left by an earlier call would refuse a good number.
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
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}
