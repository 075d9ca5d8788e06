/*
 * Reads a saver's command line in two passes: FindCommandTail steps past the program name, then
 * ChooseMode takes the mode letter and has ParseWindowHandle read any number. The tail is a
 * pointer into the caller's text, so that text must outlive it.
 */
#include "host/command_line.h"

namespace {

// Bytes are compared unsigned: in the ANSI code pages 128..255 are letters, not blanks.
unsigned Byte(const char* at) { return static_cast<unsigned char>(*at); }

// Zero is left out so that skipping blanks stops at the end of the text.
bool IsBlank(const char* at) { return Byte(at) >= 1 && Byte(at) <= 32; }

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '/'; }

// The handle after P, L and A: tabs are not skipped, so "/p\t1234" gives none.
uint32_t HandleAfterSpaces(const char* at) {
  while (*at == ' ') ++at;
  return ParseWindowHandle(at);
}

}  // namespace

const char* NextByte(const char* at) { return *at ? at + 1 : at; }

const char* FindCommandTail(const char* commandLine, CharStepper next) {
  const char* at = commandLine;
  if (*at == '"') {
    at = next(at);
    while (*at && *at != '"') at = next(at);
    if (*at == '"') at = next(at);
  } else if (Byte(at) > 32) {
    while (Byte(at) > 32) at = next(at);
  }
  while (IsBlank(at)) at = next(at);
  return at;
}

// Only the first letter counts: "/screen" gives FullScreen just as "-s" does.
CommandChoice ChooseMode(const char* tail) {
  const char* at = tail;
  while (IsSeparator(*at)) ++at;
  switch (*at) {
    case '\0':
      return {CommandMode::ConfigNoOwner, 0};
    case 'S':
    case 's':
      return {CommandMode::FullScreen, 0};
    case 'P':
    case 'p':
    case 'L':
    case 'l':
      return {CommandMode::Preview, HandleAfterSpaces(at + 1)};
    case 'C':
    case 'c':
      // "c:12" gives 12, but "c 12" gives 0.
      return {CommandMode::Config, at[1] == ':' ? ParseWindowHandle(at + 2) : 0};
    case 'A':
    case 'a':
      return {CommandMode::ChangePassword, HandleAfterSpaces(at + 1)};
    default:
      return {CommandMode::Invalid, 0};
  }
}

uint32_t ParseWindowHandle(const char* text) {
  uint32_t value = 0;
  // Stops at the first non-digit, so "12ab" gives 12; "4294967297" wraps to 1.
  for (const char* at = text; *at >= '0' && *at <= '9'; ++at)
    value = value * 10u + static_cast<uint32_t>(*at - '0');
  return value;
}
