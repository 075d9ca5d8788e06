// The command line of a screen saver: where the tail begins after the program name,
// which mode the tail names and which window handle comes with it. Pure byte work on
// zero-terminated ANSI text; whether a handle names a window is the caller's question.
#pragma once
#include <cstdint>

enum class CommandMode {
  ConfigNoOwner,   // the tail is empty or only separators
  FullScreen,      // "S"
  Preview,         // "P" or "L"; the handle is the parent (0: none given)
  Config,          // "C"; the handle came after ":" (0: none given)
  ChangePassword,  // "A"; the handle is the owner (0: none given)
  Invalid,         // any other first byte: a digit, "?", a tab, a byte 128..255, ...
};

struct CommandChoice {
  CommandMode Mode;  // what the tail asks for
  uint32_t Handle;   // window handle value from the tail; 0 when none or not a number
};

// Steps over one character of the text; must return `at` itself at the terminating
// zero and never step past it. Windows passes a CharNextA wrapper (double-byte code pages).
using CharStepper = const char* (*)(const char* at);

// One byte forward; stays on the terminating zero.
const char* NextByte(const char* at);

// The tail of a whole command line: a name in double quotes ends after the closing
// quote (an unclosed quote takes all), an unquoted name at the first byte 0..32; then
// blanks (bytes 1..32) are skipped. A line that begins with a blank skips no name.
const char* FindCommandTail(const char* commandLine, CharStepper next = NextByte);

// The mode of a tail: " ", "-", "/" skipped in any number, then one letter in either
// case. After P, L, A: spaces (not tabs), then the number; after C: only ":" and the
// number directly after the letter.
CommandChoice ChooseMode(const char* tail);

// The decimal digits at the very start of `text`, wrapping modulo 2^32; 0 when the text
// does not begin with a digit (no sign, blank or prefix is accepted).
uint32_t ParseWindowHandle(const char* text);

