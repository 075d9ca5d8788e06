/*
 * Converts in both directions between what the store holds and a SettingsRecord: bytes or digit
 * text become 32-bit numbers, and the numbers become settings or are made from them. It keeps no
 * state and reports unusable text by its return value.
 */
#include "settings/store_values.h"

#include <cmath>

uint32_t StoredNumber(const uint8_t* bytes, size_t size) {
  uint32_t value = 0;
  // The lowest byte comes first: bytes 44, 1 give 44 + 256 = 300.
  for (size_t i = 0; i < size && i < 4; ++i) value |= uint32_t(bytes[i]) << (8 * i);
  return value;
}

bool StoredTextNumber(const char* data, size_t size, uint32_t* number) {
  uint64_t value = 0;
  size_t length = 0;
  for (; length < size && data[length] != '\0'; ++length) {
    const char c = data[length];
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
    // Checked at every digit, so no run of digits can wrap the 64-bit sum.
    if (value > 0xFFFFFFFFu) return false;
  }
  if (length == 0) return false;
  *number = uint32_t(value);
  return true;
}

uint32_t Low32OfTruncated(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod is exact for every finite double, so values far beyond 32 bits wrap without
  // an overflowing cast.
  double low = std::fmod(std::trunc(value), 4294967296.0);
  // fmod keeps the sign of its dividend, so -1.5 arrives here as -1 and becomes 4294967295.
  if (low < 0) low += 4294967296.0;
  return uint32_t(low);
}

// Not reversible for every value: 23.9 comes back as 23, and -1.5 as 4294967296, the nearest
// single to 4294967295.
uint32_t StoredFromReal(float value) { return Low32OfTruncated(double(value)); }

float RealFromStored(uint32_t stored) { return float(stored); }

const char* const StoreValueNames[StoreValueCount] = {"MainColour", "Coverage", "ChangeRate", "SpawnPoints"};

SettingsRecord SettingsFromStore(const StoreReading readings[StoreValueCount]) {
  const StoreReading& colour = readings[StoreMainColour];
  const StoreReading& coverage = readings[StoreCoverage];
  const StoreReading& rate = readings[StoreChangeRate];
  const StoreReading& spawn = readings[StoreSpawnPoints];
  // Each value falls back on its own, so one missing entry does not discard the other three.
  return SettingsRecord{colour.read ? int32_t(colour.number) : DefaultMainColour,
                        coverage.read ? RealFromStored(coverage.number) : DefaultCoverage,
                        rate.read ? RealFromStored(rate.number) : DefaultChangeRate,
                        spawn.read ? int32_t(spawn.number) : DefaultSpawnPoints};
}
