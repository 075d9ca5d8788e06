// How the four settings become 32-bit registry numbers and back. Portable, so the
// conversions are tested without a registry.
#pragma once
#include <cstddef>
#include <cstdint>

// Little-endian number from the bytes a query read; bytes past `size` count as zero,
// so a value shorter than 4 bytes reads as its bytes with the rest zero.
uint32_t StoredNumber(const uint8_t* bytes, size_t size);
// The low 32 bits of `value` truncated toward zero, for any finite value (-1.5 gives
// 4294967295, 2^32 + 512 gives 512); NaN and infinities give 0.
uint32_t Low32OfTruncated(double value);
// Coverage and ChangeRate as stored: truncated toward zero, low 32 bits kept (-1.5
// stores 4294967295). NaN and infinities, which no dialog produces, store 0.
uint32_t StoredFromReal(float value);
// A stored Coverage or ChangeRate: the number taken as unsigned, nearest single value.
float RealFromStored(uint32_t stored);
