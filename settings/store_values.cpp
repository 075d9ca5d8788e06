#include "settings/store_values.h"

#include <cmath>

uint32_t StoredNumber(const uint8_t* bytes, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size && i < 4; ++i) value |= uint32_t(bytes[i]) << (8 * i);
  return value;
}

uint32_t StoredFromReal(float value) {
  if (!std::isfinite(value)) return 0;
  // Floats from 2^24 up are whole numbers and from 2^56 up multiples of 2^32, so fmod
  // is exact and gives the low 32 bits of any finite value without an overflowing cast.
  double low = std::fmod(std::trunc(double(value)), 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return uint32_t(low);
}

float RealFromStored(uint32_t stored) { return float(stored); }
