// The command lines of the programs that run the scene (the XScreenSaver hack,
// quillomarent-render and quillomarent-scene): one table format for every program's
// flags, the one table of the scene's four settings that they all take, one parser, and
// the usage and help texts made from the tables. A typo is refused, never run with a
// silent default.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "settings/settings.h"

enum class FlagKind {
  Switch,    // no value follows
  Integer,   // an optional '-', then decimal digits
  Fraction,  // an Integer's form, then optionally '.' and digits, then optionally an
             // exponent: 'e' or 'E', an optional sign, digits. Read in double (a tiny
             // value as the subnormal it is), then kept in single precision.
  Text,      // any text but the empty one
};

// One row of a table; a table ends with a row whose Name is null.
struct FlagRow {
  const char* Name;     // with two dashes, "--main-colour"; one dash is taken as well
  FlagKind Kind;
  const char* Meta;     // the value as the usage names it ("N", "X", "FILE"); null for a switch
  double Low, High;     // the values taken (Integer, Fraction), both ends included
  const char* Range;    // the values the help line names ("0 to 255"); null: none named
  const char* Default;  // the default the help line names ("215"); null: none
  const char* Help;     // what the flag does, in a few words
  bool OrPrevious;      // the synopsis offers it as one choice with the row before it
};

// One flag of a command line, as the parser read it.
struct FlagArg {
  const FlagRow* Row;  // the row it matched
  const char* Given;     // the flag as written ("-root", "--root")
  const char* Text;      // its value as given; null for a switch
  int64_t Integer;       // an Integer flag's value
  double Number;         // a Fraction flag's value, in double; finite in single precision
};

using FlagTables = std::initializer_list<const FlagRow*>;

// The scene's four settings: --main-colour, --change-rate, --coverage, --spawn-points.
// Every signed 32-bit value and every number finite in single precision is taken; the
// help lines name the dialog's ranges, and the scene bounds what it cannot draw.
extern const FlagRow SceneFlags[];
// --help and --version, which every program takes.
extern const FlagRow InfoFlags[];

// Reads argv[1..argc-1] against the rows of `tables`, in order, into *args. Flags may be
// written with one dash or two. False, with one line (no newline, no program name) in
// *error naming the argument as given, for an argument that is no flag, an unknown flag,
// a missing value or a value outside its row's form or range. A refused value longer
// than 40 characters (a flag longer than 200) is cut short there, never inside a UTF-8
// character, and control characters show as '?', so the message stays one line.
bool ParseFlags(int argc, const char* const* argv, FlagTables tables, std::vector<FlagArg>* args,
                std::string* error);
// "bad value '<value>' for '<flag as given>'", the value cut and made printable as
// ParseFlags does: for a program's own checks of a Text value.
std::string BadValueText(const FlagArg& arg);
// Whether `arg` matched the row named `name`.
bool IsFlag(const FlagArg& arg, const char* name);
// The value check behind ParseFlags for one row: false for a text outside the row's
// form or range (null included); else the value in *arg.
bool ReadFlagValue(const FlagRow& flag, const char* text, FlagArg* arg);

// "[--window | --root | --window-id ID] [--fps]": every row of `tables` in brackets.
std::string FlagSynopsis(FlagTables tables);
// One line per row: name and value, what it does, the range and the default; each
// line ends with a newline.
std::string FlagHelpLines(FlagTables tables);
// "quillomarent 3.10.0.103\n": what --version prints, with the project's one version.
std::string VersionText(const char* program);
// Prints a --help or --version text on standard output: the exit code, 0 when it was
// written, 1 with "<program>: cannot write to standard output: <reason>" on stderr when
// it was not (a closed or full output).
int PrintInfo(const char* program, const std::string& text);

// The four settings as flags give them; starts at the defaults of an empty store.
struct SettingFlags {
  int64_t MainColour;   // --main-colour, any signed 32-bit value
  double Coverage;      // --coverage, any number finite in single precision
  double ChangeRate;    // --change-rate, any number finite in single precision
  int64_t SpawnPoints;  // --spawn-points, any signed 32-bit value
};
SettingFlags DefaultSettingFlags();
// Whether `arg` is one of the scene's flags; if it is, its value is in *flags.
bool TakeSettingFlag(const FlagArg& arg, SettingFlags* flags);
// The settings record the flags give, in single precision where the record is.
// Values the scene cannot take are bounded where it draws them.
SettingsRecord SettingsFromFlags(const SettingFlags& flags);
