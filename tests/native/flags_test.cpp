// The programs' shared command line: one number syntax for the four settings, what a
// refusal says, and the usage and help texts made from the tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/flags.h"
#include "settings/settings.h"

namespace {

const FlagRow TestFlags[] = {
    {"--size", FlagKind::Integer, "N", 1, 8192, "1 to 8192", "64", "picture size", false},
    {"--red", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, "draw in red", false},
    {"--green", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, "draw in green", true},
    {"--out", FlagKind::Text, "FILE", 0, 0, nullptr, nullptr, "where to write", false},
    {nullptr, FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, nullptr, false},
};

bool Parse(std::vector<const char*> argv, std::vector<FlagArg>* args, std::string* error) {
  argv.insert(argv.begin(), "program");
  return ParseFlags(int(argv.size()), argv.data(), {TestFlags, SceneFlags}, args, error);
}

// One setting flag with one value: whether it is taken, and the settings it leaves.
bool ParseSetting(const char* flag, const char* value, SettingFlags* settings, std::string* error) {
  std::vector<FlagArg> args;
  *settings = DefaultSettingFlags();
  if (!Parse({flag, value}, &args, error)) return false;
  EXPECT_EQ(args.size(), 1u);
  EXPECT_TRUE(TakeSettingFlag(args[0], settings));
  return true;
}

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
    EXPECT_EQ(std::signbit(number), std::signbit(c.Number)) << c.Text;
    EXPECT_EQ(float(number), c.Kept) << c.Text;
  }
  SettingFlags settings;
  std::string error;
  EXPECT_FALSE(ParseSetting("--change-rate", "3.40282357e38", &settings, &error)) << "past FLT_MAX";
  ASSERT_TRUE(ParseSetting("--main-colour", "-2147483648", &settings, &error));
  EXPECT_EQ(settings.MainColour, INT32_MIN);
  ASSERT_TRUE(ParseSetting("--spawn-points", "007", &settings, &error));
  EXPECT_EQ(settings.SpawnPoints, 7) << "decimal, never octal";
}

TEST(SettingFlags, TheTableDefaultsAreTheEmptyStoreDefaults) {
  SettingFlags fromTable = DefaultSettingFlags();
  for (const FlagRow* row = SceneFlags; row->Name != nullptr; ++row) {
    FlagArg arg = {row, row->Name, nullptr, 0, 0.0};
    ASSERT_TRUE(ReadFlagValue(*row, row->Default, &arg)) << row->Name;
    EXPECT_TRUE(TakeSettingFlag(arg, &fromTable)) << row->Name;
  }
  EXPECT_EQ(fromTable.MainColour, DefaultMainColour);
  EXPECT_EQ(fromTable.Coverage, DefaultCoverage);
  EXPECT_EQ(fromTable.ChangeRate, DefaultChangeRate);
  EXPECT_EQ(fromTable.SpawnPoints, DefaultSpawnPoints);
  const SettingFlags defaults = DefaultSettingFlags();
  EXPECT_EQ(defaults.MainColour, 215);
  EXPECT_EQ(defaults.Coverage, 24.0);
  EXPECT_EQ(defaults.ChangeRate, 5.0);
  EXPECT_EQ(defaults.SpawnPoints, 15);
}

TEST(Flags, ArgumentsInOrderWithOneDashOrTwo) {
  std::vector<FlagArg> args;
  std::string error;
  ASSERT_TRUE(Parse({"-size", "12", "--red", "--out", "-", "-coverage", "-8.5", "--size", "13"}, &args, &error))
      << error;
  ASSERT_EQ(args.size(), 5u);
  EXPECT_TRUE(IsFlag(args[0], "--size"));
  EXPECT_STREQ(args[0].Given, "-size");
  EXPECT_EQ(args[0].Integer, 12);
  EXPECT_TRUE(IsFlag(args[1], "--red"));
  EXPECT_EQ(args[1].Text, nullptr);
  EXPECT_STREQ(args[2].Text, "-") << "a value may begin with a dash";
  EXPECT_EQ(args[3].Number, -8.5);
  EXPECT_EQ(args[4].Integer, 13) << "a later flag does not replace an earlier one in the list";
  ASSERT_TRUE(Parse({}, &args, &error));
  EXPECT_TRUE(args.empty());
}

TEST(Flags, RefusalsNameTheArgumentOnOneLine) {
  const std::string longValue(60, '7');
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
      {{"--size"}, "missing value for '--size'"},
      {{"--red", "-coverage"}, "missing value for '-coverage'"},
      {{"--size", "0"}, "bad value '0' for '--size'"},
      {{"--size", "8193"}, "bad value '8193' for '--size'"},
      {{"--out", ""}, "bad value '' for '--out'"},
      {{"--coverage", "1e39"}, "bad value '1e39' for '--coverage'"},
      // A long value is cut at 40 characters; control characters never break the line.
      {{"--coverage", longValue.c_str()}, "bad value '7777777777777777777777777777777777777777...' for '--coverage'"},
      {{"--spawn-points", "1\n2"}, "bad value '1?2' for '--spawn-points'"},
      {{"--red\x1b[2J"}, "unknown flag '--red?[2J'"},
  };
  for (const auto& c : cases) {
    std::vector<FlagArg> args;
    std::string error;
    EXPECT_FALSE(Parse(c.Argv, &args, &error)) << c.Says;
    EXPECT_EQ(error, c.Says);
  }
}

TEST(Flags, ACutValueNeverSplitsACharacter) {
  // 39 ASCII characters, then a two-byte 'é' across the 40th and 41st bytes.
  const std::string value = std::string(39, 'a') + "\xc3\xa9" + "bbbb";
  std::vector<FlagArg> args;
  std::string error;
  ASSERT_FALSE(Parse({"--coverage", value.c_str()}, &args, &error));
  EXPECT_EQ(error, "bad value '" + std::string(39, 'a') + "...' for '--coverage'");
  // Exactly 40 characters are shown whole.
  const std::string forty(40, 'x');
  ASSERT_FALSE(Parse({"--coverage", forty.c_str()}, &args, &error));
  EXPECT_EQ(error, "bad value '" + forty + "' for '--coverage'");
}

TEST(Flags, SynopsisAndHelpComeFromTheTables) {
  EXPECT_EQ(FlagSynopsis({TestFlags}), "[--size N] [--red | --green] [--out FILE]");
  EXPECT_EQ(FlagHelpLines({TestFlags}),
            "  --size N              picture size (1 to 8192; default 64)\n"
            "  --red                 draw in red\n"
            "  --green               draw in green\n"
            "  --out FILE            where to write\n");
  const std::string help = FlagHelpLines({SceneFlags});
  for (const char* line : {"  --main-colour N       hue of the glow patches (0 to 255; default 215)\n",
                           "  --change-rate X       speed of the colour cycling (0 to 10; default 5)\n",
                           "  --coverage X          half-size of each glow patch in degrees (4 to 44; default 24)\n",
                           "  --spawn-points N      amount of lightning: bolts 1 to N - 1 are drawn (3 to 33; default 15)\n"})
    EXPECT_NE(help.find(line), std::string::npos) << line << help;
  EXPECT_EQ(FlagSynopsis({InfoFlags}), "[--help] [--version]");
}

TEST(Flags, VersionIsTheProjectVersion) {
  EXPECT_EQ(VersionText("quillomarent"), std::string("quillomarent ") + QUILLO_TEST_VERSION + "\n");
}

}  // namespace
