/*
 * Copies text byte by byte, replacing each control character with four printable ones.
 */
#include "common/escape_controls.h"

#include <cstdio>

std::string EscapeControls(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    // A signed char would put UTF-8 bytes below 0x20.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", unsigned(c));
      out += code;
    } else {
      out += ch;
    }
  }
  return out;
}
