// The command lines of the programs that run the scene (the XScreenSaver hack,
// quillomarent-render and quillomarent-scene): one table format for every program's
// flags, the one table of the scene's four settings that they all take, one parser, and
// the usage and help texts made from the tables. A typo is refused, never run with a
// silent default.
#pragma once
#include <cstddef>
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

struct FlagArg;
// Stores `arg` (a parsed flag, or a row's default) into the options at `options`. False,
// with one line in *error, for a value the row's form took but the program refuses.
using FlagSetter = bool (*)(const FlagArg& arg, void* options, std::string* error);

// For a row that marks nothing when given.
const size_t NoField = size_t(-1);

// One row of a table; a table ends with a row whose Name is null. Filled by name (a
// designated initializer); a field left out keeps the value after its '='.
struct FlagRow {
  const char* Name = nullptr;         // with two dashes, "--main-colour"; one dash is taken as well
  FlagKind Kind = FlagKind::Switch;
  const char* Meta = nullptr;         // the value as the usage names it ("N", "X", "FILE"); null for a switch
  double Low = 0, High = 0;           // the values taken (Integer, Fraction), both ends included
  const char* Range = nullptr;        // the values the help line names ("0 to 255"); null: none named
  double Default = 0;                 // the value before any flag, in the row's kind (a switch's is 0 or
                                      // 1, exact for integers up to 2^53); a Text row's is always none
  const char* DefaultName = nullptr;  // what the help says for the default ("no end", "$DISPLAY"); null:
                                      // an Integer or Fraction row names Default, others none; "": none
  const char* Help = nullptr;         // what the flag does, in a few words
  bool OrPrevious = false;            // the synopsis offers it as one choice with the row before it
  FlagSetter Set = nullptr;           // stores the value
  size_t Field = 0;                   // where Set stores: an offset in the options (offsetof)
  size_t Given = NoField;             // a bool made true when the flag is given, false by default
                                      // (an offset as Field's); NoField: none
};

// One flag of a command line, as the parser read it; a row's default reads as one too.
struct FlagArg {
  const FlagRow* Row;  // the row it matched
  const char* Given;   // the flag as written ("-root", "--root"); the row's name for a default
  const char* Text;    // its value as given; null for a switch and for a default
  int64_t Integer;     // an Integer flag's value; a switch's 1 when given
  double Number;       // a Fraction flag's value, in double; finite in single precision
};

// The generic setters; each stores at arg.Row->Field a field of its type.
bool StoreInt32(const FlagArg& arg, void* options, std::string* error);   // int32_t
bool StoreUint32(const FlagArg& arg, void* options, std::string* error);  // uint32_t
bool StoreInt64(const FlagArg& arg, void* options, std::string* error);   // int64_t
bool StoreDouble(const FlagArg& arg, void* options, std::string* error);  // double
bool StoreText(const FlagArg& arg, void* options, std::string* error);    // const char*, argv's
bool StoreSwitch(const FlagArg& arg, void* options, std::string* error);  // bool

// A table and where its fields lie in the options: the scene's rows fill a SettingFlags
// that a program keeps inside its own options.
struct FlagTable {
  FlagTable(const FlagRow* rows, size_t base = 0) : Rows(rows), Base(base) {}
  const FlagRow* Rows;
  size_t Base;  // the offset of the table's fields in the options
};

// The rows every program that takes them shares: what --seed and --frames store, with
// the program's range and texts. --seed S takes 0 to 4294967295 into a uint32_t at `seed`
// and marks the bool at `seeded`.
constexpr FlagRow SeedFlag(const char* help, const char* defaultName, size_t seed, size_t seeded) {
  return {.Name = "--seed", .Kind = FlagKind::Integer, .Meta = "S", .High = 4294967295.0,
          .Range = "0 to 4294967295", .DefaultName = defaultName, .Help = help, .Set = StoreUint32, .Field = seed,
          .Given = seeded};
}
// --frames N, from `low` to 2147483647 (`range` names them), into an int64_t at `frames`.
constexpr FlagRow FramesFlag(double low, const char* range, double byDefault, const char* defaultName,
                             const char* help, size_t frames) {
  return {.Name = "--frames", .Kind = FlagKind::Integer, .Meta = "N", .Low = low, .High = 2147483647.0,
          .Range = range, .Default = byDefault, .DefaultName = defaultName, .Help = help, .Set = StoreInt64,
          .Field = frames};
}

using FlagTables = std::initializer_list<FlagTable>;

// The scene's four settings: --main-colour, --change-rate, --coverage, --spawn-points.
// Every signed 32-bit value and every number finite in single precision is taken; the
// help lines name the dialog's ranges, and the scene bounds what it cannot draw.
extern const FlagRow SceneFlags[];
// --help and --version, which every program takes, into an InfoRequest.
extern const FlagRow InfoFlags[];
struct InfoRequest {
  bool Help;     // --help: print the help and exit, doing nothing else
  bool Version;  // --version: print the version and exit, doing nothing else
};

// Reads argv[1..argc-1] against the rows of `tables`, in order, into *args, running no
// setter. Flags may be written with one dash or two. False, with one line (no newline,
// no program name) in *error naming the argument as given, for an argument that is no
// flag ("unexpected argument 'x'"), an unknown flag ("unknown flag '--x'"), a missing
// value ("--delay needs a value: 0 to 10000000") or a value outside its row's form or
// range (BadValueText). A refused value longer than 20 characters (a flag longer than 36)
// is cut short there, never inside a UTF-8 character, and control characters show as
// \xNN (EscapeControls), so the message stays one short line.
bool ParseFlags(int argc, const char* const* argv, FlagTables tables, std::vector<FlagArg>* args,
                std::string* error);
// "<flag as given> takes <accepted>, not '<value>'": the row's ends ("0 to 10000000"),
// "a whole number" or "a number" where a row takes every one (the scene's settings),
// "a FILE" for a Text row, or `accepted` when not null (a program's own check of a Text
// value); the value cut and made printable as ParseFlags does.
std::string BadValueText(const FlagArg& arg, const char* accepted = nullptr);
// "<program>: <reason>; see --help": the one line a program prints for a refused
// command line, under 100 characters for any reason ParseFlags gives.
std::string RefusalLine(const char* program, const std::string& reason);
// Every row's default into *options, its Given mark false. False, with the setter's line
// in *error, if a setter refuses a default (a table's own fault).
bool SetFlagDefaults(FlagTables tables, void* options, std::string* error);
// ParseFlags, then each flag's setter in the order given (the last of a flag given twice
// wins), over the options as they stand. False, with one line in *error as ParseFlags or
// the setter gave it; a refused line stores nothing.
bool ApplyFlags(int argc, const char* const* argv, FlagTables tables, void* options, std::string* error);
// The defaults, then ApplyFlags.
bool ReadFlags(int argc, const char* const* argv, FlagTables tables, void* options, std::string* error);
// What the help line names as the row's default: "215", "2.5", its DefaultName; "" for
// none.
std::string FlagDefaultText(const FlagRow& row);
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
// After a program's last write to standard output: the exit code, 0 when everything
// written reached it, 1 with the same line as PrintInfo's when any write failed.
int FinishStandardOutput(const char* program);

// The four settings as flags give them; the table's defaults are an empty store's.
struct SettingFlags {
  int64_t MainColour;   // --main-colour, any signed 32-bit value
  double Coverage;      // --coverage, any number finite in single precision
  double ChangeRate;    // --change-rate, any number finite in single precision
  int64_t SpawnPoints;  // --spawn-points, any signed 32-bit value
};
// SceneFlags' defaults.
SettingFlags DefaultSettingFlags();
// The settings record the flags give, in single precision where the record is.
// Values the scene cannot take are bounded where it draws them.
SettingsRecord SettingsFromFlags(const SettingFlags& flags);
