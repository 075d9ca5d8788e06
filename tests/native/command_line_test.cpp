// The command line: the tail after the program name, the mode letter and the window
// handle that comes with it. 1234 stands for an existing window, 999 for none; whether
// a number names a window is decided later, so both come back as plain values here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/command_line.h"
#include "host/win32/single_instance.h"

namespace {

const char* ModeName(CommandMode mode) {
  switch (mode) {
    case CommandMode::ConfigNoOwner: return "ConfigNoOwner";
    case CommandMode::FullScreen: return "FullScreen";
    case CommandMode::Preview: return "Preview";
    case CommandMode::Config: return "Config";
    case CommandMode::ChangePassword: return "ChangePassword";
    case CommandMode::Invalid: return "Invalid";
  }
  return "?";
}

// Control and high bytes printed as \xNN, so a failing row can be read.
std::string Shown(const char* text) {
  std::string out = "\"";
  for (const char* at = text; *at; ++at) {
    unsigned char c = static_cast<unsigned char>(*at);
    if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void ExpectChoice(const char* tail, CommandMode mode, uint32_t handle) {
  CommandChoice got = ChooseMode(tail);
  EXPECT_TRUE(got.Mode == mode && got.Handle == handle)
      << "tail " << Shown(tail) << "\n  expected " << ModeName(mode) << " " << handle
      << "\n  actual   " << ModeName(got.Mode) << " " << got.Handle;
}

struct TailCase {
  const char* tail;
  CommandMode mode;
  uint32_t handle;
};

TEST(CommandLine, ModeFromTail) {
  using M = CommandMode;
  const TailCase cases[] = {
      // Nothing but separators: configuration without owner.
      {"", M::ConfigNoOwner, 0},
      {"/ -", M::ConfigNoOwner, 0},
      {"-/-//  -- ", M::ConfigNoOwner, 0},
      // Full screen; only the first letter counts, and nothing after it is read.
      {"/s", M::FullScreen, 0},
      {"-S", M::FullScreen, 0},
      {"s", M::FullScreen, 0},
      {"//s", M::FullScreen, 0},
      {"/ s", M::FullScreen, 0},
      {"/save", M::FullScreen, 0},
      {"/s 1234", M::FullScreen, 0},
      // Preview: spaces, then the number.
      {"/p 1234", M::Preview, 1234},
      {"/P1234", M::Preview, 1234},
      {"-p     1234", M::Preview, 1234},
      {"/l 1234", M::Preview, 1234},
      {"/L 1234", M::Preview, 1234},
      {"/p 999", M::Preview, 999},
      {"/p 1234 /s", M::Preview, 1234},
      {"/p 12x4", M::Preview, 12},
      {"/p 4294968530", M::Preview, 1234},  // 2^32 + 1234
      // Preview without a usable number: no handle, and the caller answers -1.
      {"/p", M::Preview, 0},
      {"/p abc", M::Preview, 0},
      {"/p:1234", M::Preview, 0},
      {"/p\t1234", M::Preview, 0},
      {"/p \t1234", M::Preview, 0},
      {"/p -1234", M::Preview, 0},
      {"/p +1234", M::Preview, 0},
      {"/p 0", M::Preview, 0},
      // Configuration: a handle only right after ":".
      {"/c:1234", M::Config, 1234},
      {"/C:1234", M::Config, 1234},
      {"c:1234 more", M::Config, 1234},
      {"/c:999", M::Config, 999},
      {"/c:4294968530", M::Config, 1234},
      {"/c", M::Config, 0},
      {"/c 1234", M::Config, 0},
      {"/c:", M::Config, 0},
      {"/c:xyz", M::Config, 0},
      {"/c: 1234", M::Config, 0},
      {"/c::1234", M::Config, 0},
      {"/config:1234", M::Config, 0},
      // Password change: read like the preview; the platform check is the caller's.
      {"/a 1234", M::ChangePassword, 1234},
      {"/A1234", M::ChangePassword, 1234},
      {"-a   999", M::ChangePassword, 999},
      {"/a", M::ChangePassword, 0},
      {"/a:1234", M::ChangePassword, 0},
      {"/a\t1234", M::ChangePassword, 0},
      // No mode letter.
      {"/x", M::Invalid, 0},
      {"/?", M::Invalid, 0},
      {"1234", M::Invalid, 0},
      {"x", M::Invalid, 0},
      {"/\ts", M::Invalid, 0},
      {"\ts", M::Invalid, 0},
      {":1234", M::Invalid, 0},
      {"\xd3", M::Invalid, 0},  // a letter of the ANSI code page, not "S"
  };
  for (const TailCase& c : cases) ExpectChoice(c.tail, c.mode, c.handle);
}

TEST(CommandLine, ControlAndHighBytesNameNoMode) {
  for (int b = 1; b < 256; ++b) {
    if (b >= 32 && b < 128) continue;
    const char lone[] = {char(b), 0};
    const char afterSlash[] = {'/', char(b), 's', 0};
    ExpectChoice(lone, CommandMode::Invalid, 0);
    ExpectChoice(afterSlash, CommandMode::Invalid, 0);
  }
}

TEST(CommandLine, WindowHandleDigits) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"7", 7},
      {"1234", 1234},
      {"001234", 1234},
      {"1234abc", 1234},
      {"12 34", 12},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"4294968530", 1234},
      {"99999999999999999999", 1661992959u},  // 10^20 mod 2^32
      {" 1234", 0},
      {"\t1234", 0},
      {"+1234", 0},
      {"-1234", 0},
      {":1234", 0},
      {"0x1234", 0},
      {"x1234", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWindowHandle(c.text), c.value) << Shown(c.text);
}

struct LineCase {
  const char* line;
  const char* tail;  // what remains of `line`
  CommandMode mode;
  uint32_t handle;
};

TEST(CommandLine, TailOfWholeLine) {
  using M = CommandMode;
  const LineCase cases[] = {
      // Quoted names: blanks inside are part of the name; a mode may touch the quote.
      {"\"C:\\Program Files\\Quillo marent.scr\" /s", "/s", M::FullScreen, 0},
      {"\"C:\\Program Files\\Quillo marent.scr\"/p 1234", "/p 1234", M::Preview, 1234},
      {"\"C:\\Program Files\\Quillo marent.scr\"  \t /c:1234", "/c:1234", M::Config, 1234},
      {"\"C:\\Saver.scr\"s", "s", M::FullScreen, 0},
      {"\"\" /s", "/s", M::FullScreen, 0},
      {"\"a\"b /s", "b /s", M::Invalid, 0},
      // An unclosed quote: the whole line is the name.
      {"\"C:\\Program Files\\Quillo marent.scr /s", "", M::ConfigNoOwner, 0},
      {"\"", "", M::ConfigNoOwner, 0},
      // Unquoted names end at the first byte 0..32; any blanks after them are skipped.
      {"C:\\SAVER.SCR /s", "/s", M::FullScreen, 0},
      {"C:\\SAVER.SCR", "", M::ConfigNoOwner, 0},
      {"SAVER.SCR\t/p 1234", "/p 1234", M::Preview, 1234},
      {"SAVER.SCR\x01\x1f \t/c:1234", "/c:1234", M::Config, 1234},
      {"SAVER.SCR/s /p 1234", "/p 1234", M::Preview, 1234},  // "/s" is part of the name
      {"SAVER.SCR  -  /s ", "-  /s ", M::FullScreen, 0},
      {"SAVER.SCR \x7f/s", "\x7f/s", M::Invalid, 0},
      // Bytes 128..255 are letters of the name, not blanks.
      {"\xc9l\xe9ment.scr /s", "/s", M::FullScreen, 0},
      {"SAVER.SCR\xa0/s", "", M::ConfigNoOwner, 0},
      {"SAVER.SCR \xa0/s", "\xa0/s", M::Invalid, 0},
      // No name: the line is empty or begins with a blank.
      {"", "", M::ConfigNoOwner, 0},
      {" /s", "/s", M::FullScreen, 0},
      {"\t\x02/p 1234", "/p 1234", M::Preview, 1234},
      {"   ", "", M::ConfigNoOwner, 0},
  };
  for (const LineCase& c : cases) {
    const char* tail = FindCommandTail(c.line);
    // The tail is read in place: a pointer into the line itself.
    EXPECT_EQ(tail, c.line + std::strlen(c.line) - std::strlen(c.tail))
        << "line " << Shown(c.line) << "\n  expected tail " << Shown(c.tail)
        << "\n  actual tail   " << Shown(tail);
    ExpectChoice(tail, c.mode, c.handle);
  }
}

// A double-byte code page in miniature: 0x81..0x9f lead a two-byte character whose
// second byte may be any value but zero.
const char* NextDoubleByte(const char* at) {
  unsigned char c = static_cast<unsigned char>(*at);
  if (c == 0) return at;
  if (c >= 0x81 && c <= 0x9f && at[1] != 0) return at + 2;
  return at + 1;
}

TEST(CommandLine, WalkStepsWholeCharacters) {
  const struct {
    const char* line;
    const char* tailByByte;
    const char* tailByCharacter;
  } cases[] = {
      // The quote after a lead byte is its second half, not the end of the name.
      {"\"ab\x81\"c\" /s", "c\" /s", "/s"},
      // Likewise a space after a lead byte in an unquoted name.
      {"ab\x81 c /s", "c /s", "/s"},
      // A lead byte just before the end steps onto the terminator, never past it.
      {"\"ab\x81", "", ""},
      {"ab\x81", "", ""},
  };
  for (const auto& c : cases) {
    const char* end = c.line + std::strlen(c.line);
    EXPECT_EQ(FindCommandTail(c.line), end - std::strlen(c.tailByByte)) << Shown(c.line) << " by byte";
    EXPECT_EQ(FindCommandTail(c.line, NextDoubleByte), end - std::strlen(c.tailByCharacter))
        << Shown(c.line) << " by character";
  }
  const char end[] = "";
  EXPECT_EQ(NextByte(end), end) << "the default step stays on the terminator";
}

// Which windows can hold a preview: any but the desktop and a saver window, whose class
// names the platform matches in any case.
TEST(CommandLine, PreviewParents) {
  struct Case { const char* className; bool usable; } cases[] = {
      {"#32770", true},
      {"QuilloE2EHost", true},
      {"WindowsScreenSaverClas", true},
      {"WindowsScreenSaverClass2", true},
      {"#327690", true},
      {"WindowsScreenSaverClass", false},
      {"windowsscreensaverclass", false},
      {"WINDOWSSCREENSAVERCLASS", false},
      {"#32769", false},  // the desktop
      {nullptr, false},   // no window
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanHostPreview(c.className), c.usable) << (c.className ? c.className : "(null)");
}

}  // namespace
