// How the four settings become 32-bit registry numbers and back. Portable, so the
// conversions are tested without a registry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

// Little-endian number from the bytes a query read; bytes past `size` count as zero,
// so a value shorter than 4 bytes reads as its bytes with the rest zero.
uint32_t StoredNumber(const uint8_t* bytes, size_t size);
// A number stored as a string (REG_SZ or REG_EXPAND_SZ, as policy tools write them): the
// text is the `size` bytes of `data` up to the first NUL, or all of them when no NUL ends
// it. Decimal digits alone, at least one, leading zeros allowed, of at most 4294967295,
// give that number and true. Anything else gives false and leaves `number` alone: an
// empty text, a sign, a space anywhere, hex, a fraction, a variable to expand, or a value
// past 32 bits ("4294967296").
bool StoredTextNumber(const char* data, size_t size, uint32_t* number);
// The low 32 bits of `value` truncated toward zero, for any finite value (-1.5 gives
// 4294967295, 2^32 + 512 gives 512); NaN and infinities give 0.
uint32_t Low32OfTruncated(double value);
// Coverage and ChangeRate as stored: truncated toward zero, low 32 bits kept (-1.5
// stores 4294967295). NaN and infinities, which no dialog produces, store 0.
uint32_t StoredFromReal(float value);
// A stored Coverage or ChangeRate: the number taken as unsigned, nearest single value.
float RealFromStored(uint32_t stored);

// The store's values, in the order they are read and written.
enum StoreValue { StoreMainColour, StoreCoverage, StoreChangeRate, StoreSpawnPoints, StoreValueCount };
// Their registry names, indexed by StoreValue.
extern const char* const StoreValueNames[StoreValueCount];

// One value as a load found it: `read` when a query of at most 4 bytes succeeded, or a
// string held a decimal number, and then the number it read; not read when the value is
// absent, longer than 4 bytes, a string that is no such number, or
// the key cannot be opened.
struct StoreReading {
  bool read;
  uint32_t number;
};

// The record a load makes, indexed by StoreValue: each value read as stored (MainColour
// and SpawnPoints as signed, the others by RealFromStored), each value not read at its
// default (215, 24, 5, 15), whatever the record held before. No key is four values not
// read: the four defaults.
SettingsRecord SettingsFromStore(const StoreReading readings[StoreValueCount]);
