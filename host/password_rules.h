// The window-free decision of password protection: the guard after a verification.
#pragma once
#include <cstdint>

// Milliseconds after a verification ends during which a further close is refused
// without a prompt.
constexpr uint32_t VerifyGuardMs = 200;
// The last-verification tick before any verification has happened.
constexpr uint32_t NoVerifyYet = 0xFFFFFFFFu;

// True when `now` lies less than VerifyGuardMs after `last` (tick counts in ms), measured
// in unsigned 32-bit arithmetic so a counter that wrapped past 2^32 in between still
// counts right; false whenever `last` is NoVerifyYet.
bool WithinVerifyGuard(uint32_t now, uint32_t last);
