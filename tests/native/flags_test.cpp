// The programs' shared command line: one number syntax for the four settings, what a
// refusal says, and the usage and help texts made from the tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/escape_controls.h"
#include "common/flags.h"
#include "settings/settings.h"

namespace {

// The accented letter is the two bytes c3 a9, both above 0x7f, and has to come through unchanged,
// while bytes below 0x20 and 0x7f itself become a backslash, an x and two lowercase hex digits.
TEST(EscapeControls, KeepsPrintableAndUtf8Bytes) {
  EXPECT_EQ("caf\xc3\xa9 ~", EscapeControls("caf\xc3\xa9 ~"));
  // The explicit length 2 keeps the leading NUL in the string; built from the pointer alone, it
  // would end at that byte and nothing would be tested.
  EXPECT_EQ("\\x00a", EscapeControls(std::string("\0a", 2)));
  // Only the ESC byte of the colour sequence is rewritten, so "[31m" stays as harmless plain text
  // that a terminal no longer reads as a command.
  EXPECT_EQ("\\x1f\\x7f\\x0a\\x1b[31m", EscapeControls("\x1f\x7f\n\x1b[31m"));
}

// The rows of TestFlags reach these members through offsetof, so each member's type has to suit
// the row's Set function, such as int64_t for StoreInt64. PoisonedTest and the expected values
// below are filled by position, so the member order matters too.
struct TestOptions {
  int64_t Size;     // --size
  bool SizeGiven;   // --size given
  bool Red, Green;  // --red, --green
  const char* Out;  // --out
};

// Refuses an --out of "-", as a program's own check of a Text value would.
bool StoreOutButNotDash(const FlagArg& arg, void* options, std::string* error) {
  // A null Text goes on to StoreText and never reaches strcmp, which must not be given null. A run
  // without --out is expected to leave Out null.
  if (arg.Text != nullptr && std::strcmp(arg.Text, "-") == 0) {
    *error = BadValueText(arg);
    return false;
  }
  return StoreText(arg, options, error);
}

// The empty last row ends the table: its null Name is what stops a walk over the rows. OrPrevious
// on --green makes the synopsis join it to the row before, as "[--red | --green]", so the two rows
// must stay next to each other.
const FlagRow TestFlags[] = {
    {.Name = "--size", .Kind = FlagKind::Integer, .Meta = "N", .Low = 1, .High = 8192, .Range = "1 to 8192",
     .Default = 64, .Help = "picture size", .Set = StoreInt64, .Field = offsetof(TestOptions, Size),
     .Given = offsetof(TestOptions, SizeGiven)},
    {.Name = "--red", .Kind = FlagKind::Switch, .Help = "draw in red", .Set = StoreSwitch,
     .Field = offsetof(TestOptions, Red)},
    {.Name = "--green", .Kind = FlagKind::Switch, .Help = "draw in green", .OrPrevious = true, .Set = StoreSwitch,
     .Field = offsetof(TestOptions, Green)},
    {.Name = "--out", .Kind = FlagKind::Text, .Meta = "FILE", .DefaultName = "standard output",
     .Help = "where to write", .Set = StoreOutButNotDash, .Field = offsetof(TestOptions, Out)},
    {},
};

// Values that no flag and no default of the tables gives, so that a field a row never
// stores keeps one of them and shows.
const TestOptions PoisonedTest = {-1, true, true, true, "poison"};
const SettingFlags PoisonedSettings = {-123456, -654.25, -321.5, -98765};

// Takes argv by value so that the program name can be put in front. This copy is gone on return
// while callers go on reading args, so the entries may point at the caller's strings but not into
// this vector. ParseFlags only collects arguments: no Set function's refusal shows here.
bool Parse(std::vector<const char*> argv, std::vector<FlagArg>* args, std::string* error) {
  argv.insert(argv.begin(), "program");
  return ParseFlags(int(argv.size()), argv.data(), {TestFlags, SceneFlags}, args, error);
}

// One setting flag with one value, read into poisoned settings: whether it is taken, and
// the settings it leaves.
bool ParseSetting(const char* flag, const char* value, SettingFlags* settings, std::string* error) {
  const char* argv[] = {"program", flag, value};
  *settings = PoisonedSettings;
  // ReadFlags stores the table's defaults before the flag's value, so after a success the three
  // settings not named hold their defaults and no longer the poison.
  return ReadFlags(3, argv, {SceneFlags}, settings, error);
}

// Tries every text with all four flags, so that the two integer settings cannot drift apart in
// syntax, nor the two fractional ones. The ranges in the help are advice and not limits: "0" is
// taken by --coverage although its help says 4 to 44. What does limit a value is its type:
// 2147483648 is one past the largest int32_t, so it passes only as a fraction, and 1e39 is beyond
// single precision, so it passes nowhere.
TEST(SettingFlags, OneNumberSyntaxForAllFour) {
  // Integer settings take the first form only; fractional ones all of them.
  const struct {
    const char* Text;
    bool Integer;   // taken by --main-colour and --spawn-points
    bool Fraction;  // taken by --coverage and --change-rate
  } cases[] = {
      {"5", true, true},          {"-5", true, true},         {"0", true, true},
      {"-0", true, true},         {"007", true, true},        {"2147483647", true, true},
      {"-2147483648", true, true}, {"2147483648", false, true}, {"-2147483649", false, true},
      {"99999999999999999999", false, true},
      {"2.5", false, true},       {"-2.5", false, true},      {"1e3", false, true},
      {"1E3", false, true},       {"1e-3", false, true},      {"1e+3", false, true},
      {"2.5e-1", false, true},    {"-0.0", false, true},
      {"0x10", false, false},     {"0X1f", false, false},     {"+5", false, false},
      {" 5", false, false},       {"5 ", false, false},       {"\t5", false, false},
      {"", false, false},         {"-", false, false},        {".5", false, false},
      {"5.", false, false},       {"-.5", false, false},      {"1e", false, false},
      {"1e-", false, false},      {"e5", false, false},       {"1.2.3", false, false},
      {"5x", false, false},       {"inf", false, false},      {"-infinity", false, false},
      {"nan", false, false},      {"1e39", false, false},     {"-1e39", false, false},
      {"1e999", false, false},    {"--5", false, false},      {"1,5", false, false},
  };
  for (const auto& c : cases) {
    for (const char* flag : {"--main-colour", "--spawn-points", "--coverage", "--change-rate"}) {
      // Picks the column that applies: for "2.5" the first two flags must refuse and the last two
      // accept.
      const bool integer = std::strcmp(flag, "--main-colour") == 0 || std::strcmp(flag, "--spawn-points") == 0;
      SettingFlags settings;
      std::string error;
      EXPECT_EQ(ParseSetting(flag, c.Text, &settings, &error), integer ? c.Integer : c.Fraction)
          << flag << " '" << c.Text << "': " << error;
    }
  }
}

TEST(SettingFlags, ValuesReadAsTheNumbersTheyAre) {
  const struct {
    const char* Flag;
    const char* Text;
    double Number;  // the fractional settings' value in double
    float Kept;     // and in single precision, where the settings keep it
  } cases[] = {
      {"--coverage", "2.5", 2.5, 2.5f},
      {"--coverage", "-1e-3", -1e-3, -1e-3f},
      {"--change-rate", "1e-30", 1e-30, 1e-30f},
      // Subnormal in single precision, kept as one.
      {"--change-rate", "1e-40", 1e-40, 1e-40f},
      // Subnormal in double (strtod reports it as an underflow): still the number asked
      // for, which single precision keeps as 0.
      {"--coverage", "1e-320", 1e-320, 0.0f},
      {"--coverage", "-1e-320", -1e-320, -0.0f},
      {"--change-rate", "4.9406564584124654e-324", 4.9406564584124654e-324, 0.0f},
      // Below the smallest subnormal double: 0.
      {"--change-rate", "1e-400", 0.0, 0.0f},
      // The largest single-precision value is taken, anything beyond is not.
      {"--change-rate", "3.4028234663852886e38", double(FLT_MAX), FLT_MAX},
  };
  for (const auto& c : cases) {
    SettingFlags settings;
    std::string error;
    ASSERT_TRUE(ParseSetting(c.Flag, c.Text, &settings, &error)) << c.Text << ": " << error;
    const double number = std::strcmp(c.Flag, "--coverage") == 0 ? settings.Coverage : settings.ChangeRate;
    EXPECT_EQ(number, c.Number) << c.Text;
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared on its own; for "1e-400"
    // this demands a positive zero.
    EXPECT_EQ(std::signbit(number), std::signbit(c.Number)) << c.Text;
    EXPECT_EQ(float(number), c.Kept) << c.Text;
  }
  SettingFlags settings;
  std::string error;
  // FLT_MAX is about 3.40282347e38, so this value lies just above the largest one accepted in the
  // table.
  EXPECT_FALSE(ParseSetting("--change-rate", "3.40282357e38", &settings, &error)) << "past FLT_MAX";
  // The lowest int32_t has no positive counterpart: reading 2147483648 into 32 bits and then
  // negating it would overflow.
  ASSERT_TRUE(ParseSetting("--main-colour", "-2147483648", &settings, &error));
  EXPECT_EQ(settings.MainColour, INT32_MIN);
  ASSERT_TRUE(ParseSetting("--spawn-points", "007", &settings, &error));
  EXPECT_EQ(settings.SpawnPoints, 7) << "decimal, never octal";
}

// The value 7 differs from all four defaults (215, 24, 5 and 15), so a stored 7 cannot be mistaken
// for one. Comparing all four members each time also catches a row whose offset points at a
// neighbour's setting.
TEST(SettingFlags, EachFlagStoresItsOwnSetting) {
  const SettingFlags defaults = {DefaultMainColour, DefaultCoverage, DefaultChangeRate, DefaultSpawnPoints};
  const struct {
    const char* Flag;
    SettingFlags Expected;  // 7 where the flag stores, the empty-store defaults elsewhere
  } cases[] = {
      {"--main-colour", {7, defaults.Coverage, defaults.ChangeRate, defaults.SpawnPoints}},
      {"--coverage", {defaults.MainColour, 7.0, defaults.ChangeRate, defaults.SpawnPoints}},
      {"--change-rate", {defaults.MainColour, defaults.Coverage, 7.0, defaults.SpawnPoints}},
      {"--spawn-points", {defaults.MainColour, defaults.Coverage, defaults.ChangeRate, 7}},
  };
  for (const auto& c : cases) {
    // Needs no initial value, because ParseSetting overwrites it with the poison before reading.
    SettingFlags settings;
    std::string error;
    ASSERT_TRUE(ParseSetting(c.Flag, "7", &settings, &error)) << c.Flag << ": " << error;
    EXPECT_EQ(settings.MainColour, c.Expected.MainColour) << c.Flag;
    EXPECT_EQ(settings.Coverage, c.Expected.Coverage) << c.Flag;
    EXPECT_EQ(settings.ChangeRate, c.Expected.ChangeRate) << c.Flag;
    EXPECT_EQ(settings.SpawnPoints, c.Expected.SpawnPoints) << c.Flag;
  }
}

TEST(SettingFlags, TheTableDefaultsAreTheEmptyStoreDefaults) {
  SettingFlags fromTable = PoisonedSettings;
  std::string error;
  ASSERT_TRUE(SetFlagDefaults({SceneFlags}, &fromTable, &error)) << error;
  EXPECT_EQ(fromTable.MainColour, DefaultMainColour);
  EXPECT_EQ(fromTable.Coverage, DefaultCoverage);
  EXPECT_EQ(fromTable.ChangeRate, DefaultChangeRate);
  EXPECT_EQ(fromTable.SpawnPoints, DefaultSpawnPoints);
  const SettingFlags defaults = DefaultSettingFlags();
  // The checks above compare the table with the constants, and would still hold if both changed
  // together. These literal numbers make a changed default show up here as well.
  EXPECT_EQ(defaults.MainColour, 215);
  EXPECT_EQ(defaults.Coverage, 24.0);
  EXPECT_EQ(defaults.ChangeRate, 5.0);
  EXPECT_EQ(defaults.SpawnPoints, 15);
  // The help names the same typed defaults, each read back as the value it names.
  for (const FlagRow* row = SceneFlags; row->Name != nullptr; ++row) {
    // The preset Integer 0 and Number -1 equal none of the defaults, so a ReadFlagValue that
    // returns true without storing anything is caught by the comparison below.
    FlagArg arg = {row, row->Name, nullptr, 0, -1.0};
    // Kept in a named string because ReadFlagValue gets a pointer into it, which has to stay valid
    // while arg is in use.
    const std::string text = FlagDefaultText(*row);
    ASSERT_TRUE(ReadFlagValue(*row, text.c_str(), &arg)) << row->Name << " '" << text << "'";
    // An integer row leaves its value in Integer and the others in Number. Default is a double, so
    // the integer is widened first: 215 compares as 215.0.
    EXPECT_EQ(row->Kind == FlagKind::Integer ? double(arg.Integer) : arg.Number, row->Default) << row->Name;
  }
}

// The text has to be short yet read back as the same double: 0.1 shows as "0.1", but the double
// made from 0.1f is a different number and needs "0.10000000149011612". A given name replaces the
// number, so a default of 0 named "no end" shows as "no end".
TEST(Flags, DefaultTextsComeFromTheTypedDefault) {
  const struct {
    FlagKind Kind;
    double Default;
    const char* Name;
    const char* Shown;
  } cases[] = {
      {FlagKind::Integer, 215, nullptr, "215"},
      {FlagKind::Integer, -3, nullptr, "-3"},
      {FlagKind::Integer, 4294967295.0, nullptr, "4294967295"},
      {FlagKind::Fraction, 5, nullptr, "5"},
      {FlagKind::Fraction, 2.5, nullptr, "2.5"},
      {FlagKind::Fraction, 0.1, nullptr, "0.1"},
      {FlagKind::Fraction, double(0.1f), nullptr, "0.10000000149011612"},
      {FlagKind::Fraction, 1e-30, nullptr, "1e-30"},
      {FlagKind::Integer, 0, "no end", "no end"},
      {FlagKind::Integer, 0, "", ""},
      {FlagKind::Text, 0, nullptr, ""},
      {FlagKind::Text, 0, "$DISPLAY", "$DISPLAY"},
      {FlagKind::Switch, 1, nullptr, ""},
  };
  for (const auto& c : cases) {
    // Filled by position, so a member added in the middle of FlagRow shifts everything after it.
    // StoreInt64 serves for every kind because nothing is stored here. The 4294967295 case lies
    // above this row's High of 1e9 and must still be printed in full.
    FlagRow row = {"--x", c.Kind, "N", -1e9, 1e9, nullptr, c.Default, c.Name, "x", false, StoreInt64, 0, NoField};
    EXPECT_EQ(FlagDefaultText(row), c.Shown) << c.Default;
  }
}

TEST(Flags, ReadFlagsStoresTheDefaultsThenEachFlag) {
  const struct {
    std::vector<const char*> Argv;
    bool Taken;
    TestOptions Expected;  // when taken
    // For accepted cases this column is only a note printed with a failure; for refused ones it is
    // the exact error text.
    const char* Says;      // when refused
  } cases[] = {
      {{}, true, {64, false, false, false, nullptr}, ""},
      {{"--size", "9"}, true, {9, true, false, false, nullptr}, ""},
      {{"--size", "64"}, true, {64, true, false, false, nullptr}, "given, though the default"},
      {{"-size", "9", "--size", "10"}, true, {10, true, false, false, nullptr}, "the last wins"},
      {{"--red"}, true, {64, false, true, false, nullptr}, ""},
      {{"--green", "--out", "x.png"}, true, {64, false, false, true, "x.png"}, ""},
      {{"--out", "-"}, false, {}, "--out takes a FILE, not '-'"},
      {{"--size", "9", "--bogus"}, false, {}, "unknown flag '--bogus'"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = c.Argv;
    argv.insert(argv.begin(), "program");
    // SizeGiven starts as true in the poison, so a case expecting false proves that the defaults
    // clear it, even where --size was not given.
    TestOptions o = PoisonedTest;
    std::string error;
    ASSERT_EQ(ReadFlags(int(argv.size()), argv.data(), {TestFlags}, &o, &error), c.Taken) << c.Says << error;
    // After a refusal only the message is checked; what the options then hold is left open.
    if (!c.Taken) {
      EXPECT_EQ(error, c.Says);
      continue;
    }
    EXPECT_EQ(o.Size, c.Expected.Size) << c.Says;
    EXPECT_EQ(o.SizeGiven, c.Expected.SizeGiven) << c.Says;
    EXPECT_EQ(o.Red, c.Expected.Red) << c.Says;
    EXPECT_EQ(o.Green, c.Expected.Green) << c.Says;
    // EXPECT_STREQ takes two null pointers as equal and null against text as different, which the
    // cases without --out need.
    EXPECT_STREQ(o.Out, c.Expected.Out) << c.Says;
  }
}

// Program begins with the same members in the same order as TestOptions, so the offsets in
// TestFlags fit it from base 0. The other tables carry a base that is added to each row's offset:
// --coverage lands at the offset of Scene in Program plus that of Coverage in SettingFlags.
TEST(Flags, ATableLiesWhereItsBaseSays) {
  struct Program {
    int64_t Size;
    bool SizeGiven;
    bool Red, Green;
    const char* Out;
    SettingFlags Scene;
    InfoRequest Info;
  } o = {-1, true, true, true, "poison", PoisonedSettings, {false, true}};
  const char* argv[] = {"program", "--coverage", "8", "--help", "--size", "3"};
  std::string error;
  ASSERT_TRUE(ReadFlags(6, argv, {TestFlags, {SceneFlags, offsetof(Program, Scene)}, {InfoFlags, offsetof(Program, Info)}},
                        &o, &error))
      << error;
  EXPECT_EQ(o.Size, 3);
  EXPECT_EQ(o.Scene.Coverage, 8.0);
  EXPECT_EQ(o.Scene.MainColour, DefaultMainColour);
  EXPECT_EQ(o.Scene.SpawnPoints, DefaultSpawnPoints);
  // Info started as Help false and Version true, so both must have been written: Help by the flag,
  // Version by its default.
  EXPECT_TRUE(o.Info.Help);
  EXPECT_FALSE(o.Info.Version);
}

TEST(Flags, ArgumentsInOrderWithOneDashOrTwo) {
  std::vector<FlagArg> args;
  std::string error;
  ASSERT_TRUE(Parse({"-size", "12", "--red", "--out", "-", "-coverage", "-8.5", "--size", "13"}, &args, &error))
      << error;
  ASSERT_EQ(args.size(), 5u);
  EXPECT_STREQ(args[0].Row->Name, "--size");
  // Row->Name is the table's spelling, while Given keeps what was typed; refusals quote the
  // latter, as in "-size takes 1 to 8192, not '8193'".
  EXPECT_STREQ(args[0].Given, "-size");
  EXPECT_EQ(args[0].Integer, 12);
  EXPECT_STREQ(args[1].Row->Name, "--red");
  EXPECT_EQ(args[1].Text, nullptr);
  // The "-" gets through here because StoreOutButNotDash is a Set function, which ReadFlags runs
  // and ParseFlags does not.
  EXPECT_STREQ(args[2].Text, "-") << "a value may begin with a dash";
  EXPECT_EQ(args[3].Number, -8.5);
  EXPECT_EQ(args[4].Integer, 13) << "a later flag does not replace an earlier one in the list";
  // args still holds the five entries of the first call, so this also requires ParseFlags to empty
  // the list before filling it.
  ASSERT_TRUE(Parse({}, &args, &error));
  EXPECT_TRUE(args.empty());
}

TEST(Flags, RefusalsNameTheFlagTheValueAndWhatItTakes) {
  // Both long strings are named locals because the table below keeps only their c_str pointers.
  const std::string longValue(60, '7');
  const std::string longFlag = "--" + std::string(60, 'x');
  const struct {
    std::vector<const char*> Argv;
    const char* Says;
  } cases[] = {
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--bogus"}, "unknown flag '--bogus'"},
      {{"---red"}, "unknown flag '---red'"},
      {{"--"}, "unknown flag '--'"},
      {{"-"}, "unknown flag '-'"},
      {{"--siz", "1"}, "unknown flag '--siz'"},
      {{longFlag.c_str()}, "unknown flag '--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {{"--size"}, "--size needs a value: 1 to 8192"},
      {{"--red", "-coverage"}, "-coverage needs a value: a number"},
      {{"--out"}, "--out needs a value: a FILE"},
      {{"--size", "0"}, "--size takes 1 to 8192, not '0'"},
      {{"-size", "8193"}, "-size takes 1 to 8192, not '8193'"},
      {{"--out", ""}, "--out takes a FILE, not ''"},
      {{"--coverage", "1e39"}, "--coverage takes a number, not '1e39'"},
      {{"--main-colour", "2147483648"}, "--main-colour takes a whole number, not '2147483648'"},
      // A long value is cut at 20 characters; control characters never break the line.
      {{"--coverage", longValue.c_str()}, "--coverage takes a number, not '77777777777777777777...'"},
      {{"--spawn-points", "1\n2"}, "--spawn-points takes a whole number, not '1\\x0a2'"},
      {{"--red\x1b[2J"}, "unknown flag '--red\\x1b[2J'"},
  };
  for (const auto& c : cases) {
    std::vector<FlagArg> args;
    std::string error;
    EXPECT_FALSE(Parse(c.Argv, &args, &error)) << c.Says;
    EXPECT_EQ(error, c.Says);
  }
}

// Every program's refusal is one line under 100 characters, whatever was given: the
// longest program name, the longest flag and range, a long value, a long unknown flag.
TEST(Flags, ARefusalLineStaysUnderOneHundredCharacters) {
  // Supplies offsets for the rows and nothing else: ParseFlags stores no options, so no RunOptions
  // object is needed.
  struct RunOptions {
    uint32_t Seed;
    int64_t Frames;
  };
  const FlagRow runRows[] = {
      SeedFlag("seed", "", offsetof(RunOptions, Seed), NoField),
      FramesFlag(1, "1 to 2147483647", 1, nullptr, "frames", offsetof(RunOptions, Frames)),
      {},
  };
  const std::string longText(300, 'y');
  const std::string longFlag = "--" + longText;
  const std::vector<std::vector<const char*>> refused = {
      {"--spawn-points", longText.c_str()}, {"-spawn-points", "1.5"}, {"--seed", longText.c_str()},
      {"--frames", "-1"}, {longFlag.c_str()}, {longText.c_str()}, {"--seed"},
  };
  for (const auto& argv : refused) {
    std::vector<const char*> full = {"prog"};
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<FlagArg> args;
    std::string error;
    ASSERT_FALSE(ParseFlags(int(full.size()), full.data(), {SceneFlags, runRows}, &args, &error)) << argv[0];
    // The program name here has 19 characters, its ": " 2 and the ending 12, so an error may take
    // up to 66 before the line reaches 100.
    const std::string line = RefusalLine("quillomarent-render", error);
    EXPECT_LT(line.size(), 100u) << line;
    // With a start position of 0, rfind can match only at the beginning, which makes this a test
    // of the prefix.
    EXPECT_EQ(line.rfind("quillomarent-render: ", 0), 0u) << line;
    // The 12 is the length of "; see --help" and has to change with that text.
    EXPECT_EQ(line.substr(line.size() - 12), "; see --help") << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

TEST(Flags, ACutValueNeverSplitsACharacter) {
  // 19 ASCII characters, then a two-byte 'é' across the 20th and 21st bytes.
  const std::string value = std::string(19, 'a') + "\xc3\xa9" + "bbbb";
  std::vector<FlagArg> args;
  std::string error;
  // The value has 25 bytes, and a plain cut at 20 would keep c3 without its a9. The cut must step
  // back to 19 so that the message stays valid UTF-8.
  ASSERT_FALSE(Parse({"--coverage", value.c_str()}, &args, &error));
  EXPECT_EQ(error, "--coverage takes a number, not '" + std::string(19, 'a') + "...'");
  // Exactly 20 characters are shown whole.
  const std::string twenty(20, 'x');
  ASSERT_FALSE(Parse({"--coverage", twenty.c_str()}, &args, &error));
  EXPECT_EQ(error, "--coverage takes a number, not '" + twenty + "'");
}

TEST(Flags, SynopsisAndHelpComeFromTheTables) {
  EXPECT_EQ(FlagSynopsis({TestFlags}), "[--size N] [--red | --green] [--out FILE]");
  // The brackets hold the Range and the default where a row has them: --size shows both, --out
  // only its DefaultName, and the switches have no brackets at all. Flag and Meta are padded so
  // that the help text starts after 24 characters.
  EXPECT_EQ(FlagHelpLines({TestFlags}),
            "  --size N              picture size (1 to 8192; default 64)\n"
            "  --red                 draw in red\n"
            "  --green               draw in green\n"
            "  --out FILE            where to write (default standard output)\n");
  const std::string help = FlagHelpLines({SceneFlags});
  // Each line is searched for on its own, so the order of the rows in SceneFlags may change
  // without breaking this, but a changed wording, range or default does.
  for (const char* line : {"  --main-colour N       hue of the glow patches (0 to 255; default 215)\n",
                           "  --change-rate X       speed of the colour cycling (0 to 10; default 5)\n",
                           "  --coverage X          half-size of each glow patch in degrees (4 to 44; default 24)\n",
                           "  --spawn-points N      amount of lightning: bolts 1 to N - 1 are drawn (3 to 33; default 15)\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line << help;
  EXPECT_EQ(FlagSynopsis({InfoFlags}), "[--help] [--version]");
}

TEST(Flags, VersionIsTheProjectVersion) {
  // The first literal is wrapped in std::string because two plain literals cannot be joined with
  // +.
  EXPECT_EQ(VersionText("quillomarent"), std::string("quillomarent ") + QUILLO_TEST_VERSION + "\n");
}

}  // namespace
