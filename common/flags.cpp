/*
 * Turns a command line into fields of an options struct, driven by tables of rows, and builds the
 * usage, help and refusal texts from the same rows. Reading takes two passes: the arguments are
 * first matched and checked into a list of FlagArg, then each row's setter writes its value at the
 * table's base plus the row's offset. Defaults go through the same setters and have to be stored
 * before the flags, or they would overwrite them. Failures travel back as false with one line of
 * text in *error; only the standard output check prints its own message.
 */
#include "common/flags.h"

#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/escape_controls.h"
#include "common/version.h"
#include "settings/settings.h"

// Low and High are what the parser enforces, while Range is only help text: --main-colour 300 is
// accepted although the help names 0 to 255. Set must suit the type of the member at Field. The
// empty last row has a null Name, which is what ends every loop over a table.
const FlagRow SceneFlags[] = {
    {.Name = "--main-colour", .Kind = FlagKind::Integer, .Meta = "N", .Low = INT32_MIN, .High = INT32_MAX,
     .Range = "0 to 255", .Default = DefaultMainColour, .Help = "hue of the glow patches", .Set = StoreInt64,
     .Field = offsetof(SettingFlags, MainColour)},
    {.Name = "--change-rate", .Kind = FlagKind::Fraction, .Meta = "X", .Low = -FLT_MAX, .High = FLT_MAX,
     .Range = "0 to 10", .Default = DefaultChangeRate, .Help = "speed of the colour cycling", .Set = StoreDouble,
     .Field = offsetof(SettingFlags, ChangeRate)},
    {.Name = "--coverage", .Kind = FlagKind::Fraction, .Meta = "X", .Low = -FLT_MAX, .High = FLT_MAX,
     .Range = "4 to 44", .Default = DefaultCoverage, .Help = "half-size of each glow patch in degrees",
     .Set = StoreDouble, .Field = offsetof(SettingFlags, Coverage)},
    {.Name = "--spawn-points", .Kind = FlagKind::Integer, .Meta = "N", .Low = INT32_MIN, .High = INT32_MAX,
     .Range = "3 to 33", .Default = DefaultSpawnPoints, .Help = "amount of lightning: bolts 1 to N - 1 are drawn",
     .Set = StoreInt64, .Field = offsetof(SettingFlags, SpawnPoints)},
    {},
};

// The offsets count from an InfoRequest, so a program that embeds one in its options passes that
// member's offset as the table's Base.
const FlagRow InfoFlags[] = {
    {.Name = "--help", .Kind = FlagKind::Switch, .Help = "print this help and exit", .Set = StoreSwitch,
     .Field = offsetof(InfoRequest, Help)},
    {.Name = "--version", .Kind = FlagKind::Switch, .Help = "print the version and exit", .Set = StoreSwitch,
     .Field = offsetof(InfoRequest, Version)},
    {},
};

namespace {

// Works for negative char values too, which std::isdigit does not allow.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Past one or more digits at p, or null when there is none.
const char* SkipDigits(const char* p) {
  if (!IsDigit(*p)) return nullptr;
  while (IsDigit(*p)) ++p;
  return p;
}

// The whole text has the kind's form: strtoll and strtod alone would also take blanks,
// '+', hex, "inf" and "nan".
bool HasNumberForm(FlagKind kind, const char* text) {
  // Walks the grammar once, p moving past each part: "-2.5e3" passes as '-', "2", ".5", "e3".
  // Digits are required on both sides of a point, so ".5" and "5." are refused.
  const char* p = text;
  if (*p == '-') ++p;
  if ((p = SkipDigits(p)) == nullptr) return false;
  if (kind == FlagKind::Fraction) {
    if (*p == '.' && (p = SkipDigits(p + 1)) == nullptr) return false;
    if (*p == 'e' || *p == 'E') {
      ++p;
      if (*p == '+' || *p == '-') ++p;
      if ((p = SkipDigits(p)) == nullptr) return false;
    }
  }
  // Anything left over refuses the text; an Integer "2.5" stops at the point and fails here.
  return *p == '\0';
}

// An argument as a message shows it: on one line, and a long one cut short where its
// shown form (control characters escaped) passes `longest`, never inside a UTF-8
// character.
std::string Shown(const char* text, size_t longest) {
  std::string shown;
  for (size_t at = 0; text[at] != '\0';) {
    // A piece is one lead byte with its continuation bytes (10xxxxxx). The terminating zero is no
    // continuation byte, so the scan cannot run past the end.
    size_t end = at + 1;
    while ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const std::string piece = EscapeControls(std::string(text + at, end - at));
    // The limit counts bytes after escaping, and the dots come on top: with a limit of 20, a value
    // of 25 digits shows 20 of them and "...", while one of exactly 20 is shown whole.
    if (shown.size() + piece.size() > longest) return shown + "...";
    shown += piece;
    at = end;
  }
  return shown;
}

// Short enough that a refusal stays under 100 characters with the longest program name,
// flag and range: "quillomarent-render: --spawn-points takes ..., not '...'; see --help".
const size_t LongestShownValue = 20;
const size_t LongestShownFlag = 36;

// `name` comes without its dashes, and Name + 2 skips those of the row, so each row's Name must
// begin with two. Tables are searched in the order given and the first match wins.
const FlagRow* FindFlag(FlagTables tables, const char* name) {
  for (const FlagTable& table : tables)
    for (const FlagRow* row = table.Rows; row->Name != nullptr; ++row)
      if (std::strcmp(row->Name + 2, name) == 0) return row;
  return nullptr;
}

std::string Quoted(const char* text, size_t longest) { return "'" + Shown(text, longest) + "'"; }

// A whole number with no exponent: the ends of an Integer row.
std::string WholeNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// The values `row` takes, as a refusal names them: its ends, or the kind of value
// where every number of that kind is taken (the scene's settings, bounded where drawn).
std::string Accepted(const FlagRow& row) {
  // This text has to agree with what ReadFlagValue enforces, as users read it as the rule they
  // broke.
  switch (row.Kind) {
    case FlagKind::Integer:
      if (row.Low <= INT32_MIN && row.High >= INT32_MAX) return "a whole number";
      return WholeNumber(row.Low) + " to " + WholeNumber(row.High);
    case FlagKind::Fraction:
      return "a number";
    case FlagKind::Text:
      return std::string("a ") + (row.Meta != nullptr ? row.Meta : "text");
    case FlagKind::Switch:
      return "no value";
  }
  return "";
}

}  // namespace

bool ReadFlagValue(const FlagRow& flag, const char* text, FlagArg* arg) {
  // An empty value is refused for every kind, Text included. On any refusal *arg is left as it
  // was.
  if (text == nullptr || *text == '\0') return false;
  switch (flag.Kind) {
    case FlagKind::Switch:
      return false;
    case FlagKind::Text:
      arg->Text = text;
      return true;
    case FlagKind::Integer: {
      if (!HasNumberForm(flag.Kind, text)) return false;
      // strtoll sets errno on overflow but never clears it, so a stale error would otherwise
      // refuse a good number.
      errno = 0;
      const long long value = std::strtoll(text, nullptr, 10);
      if (errno != 0 || double(value) < flag.Low || double(value) > flag.High) return false;
      arg->Text = text;
      arg->Integer = value;
      return true;
    }
    case FlagKind::Fraction: {
      if (!HasNumberForm(flag.Kind, text)) return false;
      errno = 0;
      const double value = std::strtod(text, nullptr);
      // ERANGE also marks an underflow, whose result is the subnormal (or zero) nearest
      // the text: that is the number asked for. An overflow gives infinity.
      if (!std::isfinite(value) || value < flag.Low || value > flag.High) return false;
      arg->Text = text;
      arg->Number = value;
      return true;
    }
  }
  return false;
}

bool ParseFlags(int argc, const char* const* argv, FlagTables tables, std::vector<FlagArg>* args,
                std::string* error) {
  args->clear();
  for (int i = 1; i < argc; ++i) {
    const char* given = argv[i];
    // "--seed" and "-seed" both give "seed"; an argument with no leading dash gives null.
    const char* name = std::strncmp(given, "--", 2) == 0 ? given + 2 : given[0] == '-' ? given + 1 : nullptr;
    if (name == nullptr) {
      *error = "unexpected argument " + Quoted(given, LongestShownFlag);
      return false;
    }
    // A bare "-" or "--" leaves an empty name and "---seed" leaves "-seed"; neither is looked up,
    // so both end as unknown flags.
    const FlagRow* flag = *name == '-' || *name == '\0' ? nullptr : FindFlag(tables, name);
    if (flag == nullptr) {
      *error = "unknown flag " + Quoted(given, LongestShownFlag);
      return false;
    }
    // A switch carries Integer 1 from the start, which StoreSwitch turns into true; other kinds
    // are filled in by ReadFlagValue.
    FlagArg arg = {flag, given, nullptr, flag->Kind == FlagKind::Switch ? 1 : 0, 0.0};
    if (flag->Kind != FlagKind::Switch) {
      // The next argument is taken as the value whatever it looks like, so "--main-colour -5"
      // works. It also means that a flag following by mistake is consumed as the value.
      const char* value = i + 1 < argc ? argv[++i] : nullptr;
      if (value == nullptr) {
        *error = Shown(given, LongestShownFlag) + " needs a value: " + Accepted(*flag);
        return false;
      }
      if (!ReadFlagValue(*flag, value, &arg)) {
        // ReadFlagValue did not set Text, and BadValueText quotes it, so it must be filled in
        // before the message is made.
        arg.Text = value;
        *error = BadValueText(arg);
        return false;
      }
    }
    args->push_back(arg);
  }
  return true;
}

// arg.Text must not be null here; a non-null `accepted` replaces the wording derived from the row.
std::string BadValueText(const FlagArg& arg, const char* accepted) {
  return Shown(arg.Given, LongestShownFlag) + " takes " + (accepted != nullptr ? accepted : Accepted(*arg.Row)) +
         ", not " + Quoted(arg.Text, LongestShownValue);
}

std::string RefusalLine(const char* program, const std::string& reason) {
  return std::string(program) + ": " + reason + "; see --help";
}

namespace {

template <typename T>
T& FieldOf(const FlagArg& arg, void* options) {
  // The cast is unchecked: T must be the exact type of the member at Field, or the setter writes
  // the wrong number of bytes.
  return *reinterpret_cast<T*>(static_cast<char*>(options) + arg.Row->Field);
}

// Where the fields of `row`'s table lie in the options; null when no table has the row.
char* TableFields(FlagTables tables, const FlagRow* row, void* options) {
  // Rows are compared by address, not by name, so arg.Row must point into one of these same
  // tables.
  for (const FlagTable& table : tables)
    for (const FlagRow* r = table.Rows; r->Name != nullptr; ++r)
      if (r == row) return static_cast<char*>(options) + table.Base;
  return nullptr;
}

bool Store(const FlagArg& arg, char* fields, bool given, std::string* error) {
  // Set is called without a null check, so every row needs one. The Given mark is written only
  // once the value has been accepted.
  if (!arg.Row->Set(arg, fields, error)) return false;
  if (arg.Row->Given != NoField) *reinterpret_cast<bool*>(fields + arg.Row->Given) = given;
  return true;
}

}  // namespace

bool StoreInt32(const FlagArg& arg, void* options, std::string*) {
  // The narrowing is not checked here; the row's Low and High must keep the value within the
  // field's type.
  FieldOf<int32_t>(arg, options) = int32_t(arg.Integer);
  return true;
}
bool StoreUint32(const FlagArg& arg, void* options, std::string*) {
  FieldOf<uint32_t>(arg, options) = uint32_t(arg.Integer);
  return true;
}
bool StoreInt64(const FlagArg& arg, void* options, std::string*) {
  FieldOf<int64_t>(arg, options) = arg.Integer;
  return true;
}
bool StoreDouble(const FlagArg& arg, void* options, std::string*) {
  FieldOf<double>(arg, options) = arg.Number;
  return true;
}
bool StoreText(const FlagArg& arg, void* options, std::string*) {
  FieldOf<const char*>(arg, options) = arg.Text;
  return true;
}
bool StoreSwitch(const FlagArg& arg, void* options, std::string*) {
  FieldOf<bool>(arg, options) = arg.Integer != 0;
  return true;
}

bool SetFlagDefaults(FlagTables tables, void* options, std::string* error) {
  for (const FlagTable& table : tables)
    for (const FlagRow* row = table.Rows; row->Name != nullptr; ++row) {
      // Default is supplied both as Integer and as Number, so whichever one the row's setter reads
      // holds it. Text stays null, which StoreText stores as "none".
      const FlagArg arg = {row, row->Name, nullptr, int64_t(row->Default), row->Default};
      if (!Store(arg, static_cast<char*>(options) + table.Base, false, error)) return false;
    }
  return true;
}

bool ApplyFlags(int argc, const char* const* argv, FlagTables tables, void* options, std::string* error) {
  std::vector<FlagArg> args;
  // Parsing the whole line first means that a typo in the last argument is found before any setter
  // has run.
  if (!ParseFlags(argc, argv, tables, &args, error)) return false;
  for (const FlagArg& arg : args)
    if (!Store(arg, TableFields(tables, arg.Row, options), true, error)) return false;
  return true;
}

bool ReadFlags(int argc, const char* const* argv, FlagTables tables, void* options, std::string* error) {
  // The && keeps the flags from being applied when a default was refused.
  return SetFlagDefaults(tables, options, error) && ApplyFlags(argc, argv, tables, options, error);
}

std::string FlagDefaultText(const FlagRow& row) {
  if (row.DefaultName != nullptr) return row.DefaultName;
  // Stays empty for a Switch or Text row without a DefaultName, and the help then mentions no
  // default.
  char text[32] = "";
  if (row.Kind == FlagKind::Integer) std::snprintf(text, sizeof text, "%" PRId64, int64_t(row.Default));
  // The shortest form that reads back as the same double.
  if (row.Kind == FlagKind::Fraction)
    for (int digits = 1; digits <= 17; ++digits) {
      // For 2.5, one digit prints "2", which reads back as another number; two digits print "2.5"
      // and the loop stops. Seventeen digits are enough for any finite double.
      std::snprintf(text, sizeof text, "%.*g", digits, row.Default);
      if (std::strtod(text, nullptr) == row.Default) break;
    }
  return text;
}

std::string FlagSynopsis(FlagTables tables) {
  std::string synopsis;
  for (const FlagTable& table : tables)
    for (const FlagRow* row = table.Rows; row->Name != nullptr; ++row) {
      std::string item = row->Name;
      if (row->Meta != nullptr) item += std::string(" ") + row->Meta;
      // The choice is inserted before the closing bracket: "[--window]" followed by --root becomes
      // "[--window | --root]". The first row of all has nothing to join and opens its own bracket.
      if (row->OrPrevious && !synopsis.empty() && synopsis.back() == ']') {
        synopsis.insert(synopsis.size() - 1, " | " + item);
      } else {
        if (!synopsis.empty()) synopsis += ' ';
        synopsis += "[" + item + "]";
      }
    }
  return synopsis;
}

std::string FlagHelpLines(FlagTables tables) {
  std::string lines;
  for (const FlagTable& table : tables)
    for (const FlagRow* row = table.Rows; row->Name != nullptr; ++row) {
      std::string left = std::string("  ") + row->Name;
      if (row->Meta != nullptr) left += std::string(" ") + row->Meta;
      // Descriptions start at column 24; a left part of 24 characters or more gets one space
      // instead, so the two never run together.
      left.resize(left.size() < 24 ? 24 : left.size() + 1, ' ');
      std::string values = row->Range != nullptr ? row->Range : "";
      const std::string byDefault = FlagDefaultText(*row);
      // Range "0 to 10" with default "2.5" gives "0 to 10; default 2.5"; with neither, the
      // parentheses are dropped as well.
      if (!byDefault.empty()) values += (values.empty() ? "default " : "; default ") + byDefault;
      lines += left + row->Help + (values.empty() ? "" : " (" + values + ")") + "\n";
    }
  return lines;
}

std::string VersionText(const char* program) { return std::string(program) + " " + QUILLO_VERSION + "\n"; }

int PrintInfo(const char* program, const std::string& text) {
  // The result of fputs can be ignored because a failure stays in the stream's error mark, which
  // FinishStandardOutput reads.
  std::fputs(text.c_str(), stdout);
  return FinishStandardOutput(program);
}

int FinishStandardOutput(const char* program) {
  // A write that failed earlier leaves the stream's error mark; the flush meets the same
  // cause (a full disk, a closed descriptor) again with what is still buffered.
  errno = 0;
  // Both tests are needed: the flush can succeed after an earlier write has failed. errno is then
  // still 0, and the message falls back to EIO.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
               std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

SettingFlags DefaultSettingFlags() {
  SettingFlags flags;
  std::string error;
  // Fills all four members, which start out uninitialised. The result needs no check, since
  // StoreInt64 and StoreDouble always return true.
  SetFlagDefaults({SceneFlags}, &flags, &error);
  return flags;
}
