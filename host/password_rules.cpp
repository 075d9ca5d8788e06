/*
 * Compares two ticks by their wrapped difference: 0xFFFFFFF0 to 0x10 is 32 ms.
 */
#include "host/password_rules.h"

bool WithinVerifyGuard(uint32_t now, uint32_t last) {
  if (last == NoVerifyYet) return false;
  return static_cast<uint32_t>(now - last) < VerifyGuardMs;
}
