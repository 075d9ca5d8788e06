// The hack's command line: what each flag sets, what is refused, and window ids as
// XScreenSaver writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/linux/linux_flags.h"

namespace {

// Values that no flag and no default gives, so that an option a row never stores keeps
// one of them and shows.
LinuxOptions Poisoned() {
  // The four negative counts and times lie outside what --frames, --delay, --idle and --lock-after
  // accept, and the switches start as true because their default is false. A default that is never
  // written therefore shows up in the first test below.
  LinuxOptions o;
  o.Target = HackTarget::Root;
  o.TargetGiven = true;
  o.WindowId = 99;
  o.Display = "poison";
  o.Scene = {-123456, -654.25, -321.5, -98765};
  o.Seeded = true;
  o.Seed = 77;
  o.Frames = -5;
  o.DelayMicroseconds = -3;
  o.DelayGiven = true;
  o.ShowFps = true;
  o.ShownFd = 77;
  o.Info = {true, true};
  o.IdleSeconds = -9;
  o.IdleGiven = true;
  o.LockAfterSeconds = -8;
  o.LockAfterGiven = true;
  o.LockCommand = "poison";
  o.Verbose = true;
  o.NoSettingsFile = true;
  return o;
}

// Takes the list by value, so the insertion leaves the caller's table row as it was. The options
// are poisoned again on each call, which lets one LinuxOptions be parsed into repeatedly without
// carrying results over.
bool Parse(std::vector<const char*> args, LinuxOptions* o, std::string* error) {
  args.insert(args.begin(), "quillomarent");
  *o = Poisoned();
  // The count includes the program name, so Parse({}) passes 1. Unlike main's argv, this array has
  // no null pointer after its last entry, so the count is the only end the parser may rely on.
  return ParseLinuxFlags(int(args.size()), args.data(), o, error);
}

TEST(LinuxFlags, NoFlagsGiveTheDefaults) {
  LinuxOptions o;
  std::string error;
  // ASSERT rather than EXPECT: after a failed parse the checks below would only compare leftover
  // poison.
  ASSERT_TRUE(Parse({}, &o, &error));
  EXPECT_EQ(o.Target, HackTarget::OwnWindow);
  EXPECT_EQ(o.WindowId, 0u);
  EXPECT_EQ(o.Display, nullptr) << "$DISPLAY";
  EXPECT_FALSE(o.Info.Help);
  EXPECT_FALSE(o.Info.Version);
  EXPECT_EQ(o.Scene.MainColour, 215);
  EXPECT_EQ(o.Scene.ChangeRate, 5.0);
  EXPECT_EQ(o.Scene.Coverage, 24.0);
  EXPECT_EQ(o.Scene.SpawnPoints, 15);
  EXPECT_FALSE(o.Seeded);
  EXPECT_EQ(o.Seed, 0u);
  // 0 is a value that --frames refuses, so it can only mean that the flag was not given.
  EXPECT_EQ(o.Frames, 0);
  // 16000 can also be given on the command line, so the number alone does not tell a default from
  // a choice; DelayGiven does, and the least gap under --wayland depends on it.
  EXPECT_EQ(o.DelayMicroseconds, 16000);
  EXPECT_FALSE(o.DelayGiven);  // the Wayland saver then follows the outputs' refresh alone
  EXPECT_FALSE(o.ShowFps);
  EXPECT_EQ(o.ShownFd, -1) << "no descriptor to tell";
  EXPECT_FALSE(o.IdleGiven) << "no watcher unless asked";
  EXPECT_EQ(o.IdleSeconds, 0);
  EXPECT_FALSE(o.LockAfterGiven) << "no lock unless asked";
  // --lock-after accepts 0, so a given 0 and the default look the same here and only
  // LockAfterGiven separates them. IdleSeconds has no such overlap, since --idle starts at 1.
  EXPECT_EQ(o.LockAfterSeconds, 0);
  EXPECT_EQ(o.LockCommand, nullptr) << "the default lock command";
  // The option itself stays null by default; the command's text lives in this constant and is
  // pinned separately.
  EXPECT_STREQ(DefaultLockCommand, "loginctl lock-session");
  EXPECT_FALSE(o.Verbose);
  EXPECT_FALSE(o.NoSettingsFile) << "the Wayland runs read the settings file unless told not to";
}

// The two rows give the lowest and highest accepted values, the first spelt with two dashes and
// the second with one. The values just outside, such as 0 and 86401 for --idle, are in the table
// of refusals further down.
TEST(LinuxFlags, TheWatchersFlagsSetTheirOptionsAtBothEndsOfTheirRanges) {
  const struct {
    std::vector<const char*> Args;
    int32_t Idle, LockAfter;
  } cases[] = {
      {{"--idle", "1", "--lock-after", "0"}, 1, 0},
      {{"-idle", "86400", "-lock-after", "2147483647"}, 86400, 2147483647},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    std::vector<const char*> args = c.Args;
    // "swaylock -f" is a single argument with a space in it and must be stored whole, not split
    // into words.
    args.insert(args.end(), {"--lock-command", "swaylock -f", "--verbose", "--no-settings-file"});
    ASSERT_TRUE(Parse(args, &o, &error)) << error;
    EXPECT_TRUE(o.IdleGiven);
    EXPECT_EQ(o.IdleSeconds, c.Idle);
    EXPECT_TRUE(o.LockAfterGiven);
    EXPECT_EQ(o.LockAfterSeconds, c.LockAfter);
    EXPECT_STREQ(o.LockCommand, "swaylock -f");
    EXPECT_TRUE(o.Verbose);
    EXPECT_TRUE(o.NoSettingsFile);
    // Parse starts with TargetGiven true, so false here proves that the parser cleared it and that
    // none of these flags set it again.
    EXPECT_FALSE(o.TargetGiven) << "--idle is no target";
  }
}

TEST(LinuxFlags, EveryFlagSetsItsOption) {
  LinuxOptions o;
  std::string error;
  // Several values sit at the edge of their range: the seed is 2^32 - 1, the frame count 2^31 - 1
  // and the delay 0.
  ASSERT_TRUE(Parse({"--main-colour", "-7", "--change-rate", "2.5", "--coverage", "100", "--spawn-points", "60",
                     "--seed", "4294967295", "--frames", "2147483647", "--delay", "0", "--fps", "--window-id", "0x2a",
                     "--display", "otherhost:3.1", "--shown-fd", "3"},
                    &o, &error))
      << error;
  // A value may begin with a dash: "-7" after --main-colour is read as its number, not as another
  // flag.
  EXPECT_EQ(o.Scene.MainColour, -7);
  EXPECT_EQ(o.Scene.ChangeRate, 2.5);
  EXPECT_EQ(o.Scene.Coverage, 100.0);  // out of the dialog's range: bounded where it is drawn
  EXPECT_EQ(o.Scene.SpawnPoints, 60);
  EXPECT_TRUE(o.Seeded);
  EXPECT_EQ(o.Seed, 4294967295u);
  EXPECT_EQ(o.Frames, 2147483647);
  EXPECT_EQ(o.DelayMicroseconds, 0);
  EXPECT_TRUE(o.DelayGiven);
  EXPECT_TRUE(o.ShowFps);
  EXPECT_EQ(o.ShownFd, 3);
  EXPECT_EQ(o.Target, HackTarget::WindowId);
  // 0x2a is 2 * 16 + 10 = 42.
  EXPECT_EQ(o.WindowId, 42u);
  EXPECT_STREQ(o.Display, "otherhost:3.1");
  EXPECT_FALSE(o.Info.Help);
  EXPECT_FALSE(o.Info.Version);
}

// The target flags all write the one Target field, so a later one replaces an earlier one:
// "--window-id 12 -root" ends as Root, and the reverse order as WindowId.
TEST(LinuxFlags, OneDashSpellingsAndTheLastTargetWin) {
  const struct {
    std::vector<const char*> Args;
    HackTarget Target;
  } cases[] = {
      {{"-root"}, HackTarget::Root},
      {{"--root", "--window"}, HackTarget::OwnWindow},
      {{"--window-id", "12", "-root"}, HackTarget::Root},
      {{"-root", "-window-id", "12"}, HackTarget::WindowId},
      {{"--wayland"}, HackTarget::Wayland},
      {{"-wayland", "--window"}, HackTarget::OwnWindow},
      {{"--window-id", "12", "-wayland"}, HackTarget::Wayland},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.Args, &o, &error)) << error;
    EXPECT_EQ(o.Target, c.Target) << c.Args[0];
  }
  LinuxOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"-coverage", "8", "-fps", "-display", ":1"}, &o, &error));
  EXPECT_EQ(o.Scene.Coverage, 8.0);
  EXPECT_TRUE(o.ShowFps);
  EXPECT_STREQ(o.Display, ":1") << "as XScreenSaver passes it";
}

TEST(LinuxFlags, TheSessionChoosesOnlyWhereNoTargetIsGiven) {
  const char* const none = nullptr;
  const char* const refused = "quillomarent: no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  // Display and WaylandDisplay stand for the two environment variables, passed as arguments so
  // that the test does not depend on the session it runs in. An empty string counts as unset, a
  // --display flag is enough for an own window without either variable, and in the refused rows
  // Target is not compared.
  const struct {
    std::vector<const char*> Args;
    const char* Display;
    const char* WaylandDisplay;
    bool Chosen;
    HackTarget Target;
  } cases[] = {
      {{}, ":0", none, true, HackTarget::OwnWindow},
      {{}, ":0", "wayland-1", true, HackTarget::OwnWindow},
      {{}, none, "wayland-1", true, HackTarget::Wayland},
      {{}, "", "wayland-1", true, HackTarget::Wayland},
      {{"--fps", "--seed", "3"}, none, "wayland-1", true, HackTarget::Wayland},
      {{}, none, none, false, HackTarget::OwnWindow},
      {{}, "", "", false, HackTarget::OwnWindow},
      {{"--window"}, none, "wayland-1", true, HackTarget::OwnWindow},
      {{"--root"}, none, "wayland-1", true, HackTarget::Root},
      {{"--window-id", "12"}, none, "wayland-1", true, HackTarget::WindowId},
      {{"--display", ":1"}, none, "wayland-1", true, HackTarget::OwnWindow},
      {{"--display", ":1"}, none, none, true, HackTarget::OwnWindow},
      {{"--window"}, none, none, true, HackTarget::OwnWindow},
      {{"--wayland"}, ":0", none, true, HackTarget::Wayland},
      {{"--wayland"}, none, none, true, HackTarget::Wayland},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    // The parse has to come first: ChooseLinuxTarget works on the options it leaves, and keeps a
    // target that a flag has already set.
    ASSERT_TRUE(Parse(c.Args, &o, &error)) << error;
    // A std::string must not be built from a null pointer, so unset variables are replaced by a
    // word before they are joined.
    const std::string shown = std::string(c.Args.empty() ? "(none)" : c.Args[0]) + " DISPLAY=" +
                              (c.Display ? c.Display : "unset") + " WAYLAND_DISPLAY=" +
                              (c.WaylandDisplay ? c.WaylandDisplay : "unset");
    EXPECT_EQ(ChooseLinuxTarget(c.Display, c.WaylandDisplay, &o, &error), c.Chosen) << shown;
    // The unbraced else pairs with this if because the gtest macros are written to guard against
    // capturing it.
    if (c.Chosen) EXPECT_EQ(o.Target, c.Target) << shown;
    else EXPECT_EQ(error, refused) << shown;
  }
}

TEST(LinuxFlags, HelpAndVersionAreTaken) {
  const struct {
    std::vector<const char*> Args;
    bool Help, Version;
  } cases[] = {
      {{"--help"}, true, false},
      {{"-help"}, true, false},
      {{"--version"}, false, true},
      {{"--root", "--version", "--fps"}, false, true},
      {{"--help", "--version"}, true, true},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.Args, &o, &error)) << error;
    EXPECT_EQ(o.Info.Help, c.Help) << c.Args[0];
    EXPECT_EQ(o.Info.Version, c.Version) << c.Args[0];
  }
  LinuxOptions o;
  std::string error;
  // Asking for help does not end the parse: the flags after it are still checked.
  EXPECT_FALSE(Parse({"--help", "--bogus"}, &o, &error)) << "a bad flag is refused, help or not";
}

TEST(LinuxFlags, UsageAndHelpNameEveryFlagOfTheTables) {
  const std::string usage = HackUsage();
  const std::string help = HackHelp();
  // rfind with position 0 can match only at the very start, so this is a "begins with" test.
  EXPECT_EQ(usage.rfind("usage: quillomarent [--window | --root | --window-id ID | --wayland] [--display NAME] ", 0), 0u)
      << usage;
  EXPECT_EQ(usage.find('\n'), std::string::npos);
  EXPECT_EQ(help.rfind(usage + "\n", 0), 0u) << "the help begins with the usage";
  int rows = 0;
  // Each table ends with a row whose Name is null. The row counter is declared outside both loops
  // and so runs on from one table to the next.
  for (const FlagRow* table : {HackTargetFlags, SceneFlags, HackRunFlags, HackIdleFlags, InfoFlags})
    for (const FlagRow* row = table; row->Name != nullptr; ++row, ++rows) {
      // A row with a Meta is looked up together with it, as in "--window-id ID"; a row without one
      // is looked up by its name alone.
      EXPECT_NE(usage.find(std::string(row->Name) + (row->Meta ? std::string(" ") + row->Meta : "")),
                std::string::npos)
          << row->Name;
      // The line break and indent in front and the space behind make this match a whole entry, so
      // the line for --window-id cannot stand in for --window.
      EXPECT_NE(help.find("\n  " + std::string(row->Name) + " "), std::string::npos) << row->Name;
      LinuxOptions o;
      std::string error;
      // One value serves all rows of a kind, so a new text flag has to accept "1" and a new
      // numeric flag 3, or this loop needs a case for it.
      const char* value = row->Kind == FlagKind::Switch ? nullptr : row->Kind == FlagKind::Text ? "1" : "3";
      std::vector<const char*> args = {row->Name};
      if (value) args.push_back(value);
      EXPECT_TRUE(Parse(args, &o, &error)) << "every flag the usage names is taken: " << error;
    }
  // Adding or removing a flag means changing this total. It also catches a table that ends too
  // early, whose lost rows the loop would pass over in silence.
  EXPECT_EQ(rows, 21);
}

TEST(LinuxFlags, RefusalsNameTheFlagOnOneShortLinePointingToHelp) {
  // Many rows are one step past a limit: 2147483648 is 2^31, while 4294967296 and 0x100000000 are
  // both 2^32. 1e999 overflows a double, whereas -1e39 fits a double but is beyond a float's
  // largest magnitude, about 3.4e38.
  const std::vector<std::vector<const char*>> refused = {
      {"--bogus"},        {"root"},          {"---root"},           {"--"},
      {"--coverage"},     {"--coverage", "nan"}, {"--change-rate", "1e999"}, {"--change-rate", "-1e39"}, {"--main-colour", "2147483648"},
      {"--spawn-points", "1.5"}, {"--seed", "-1"}, {"--seed", "4294967296"}, {"--frames", "0"},
      {"--delay", "-1"},  {"--delay", "10000001"}, {"--window-id", "0"}, {"--window-id", "0x"},
      {"--window-id", "12abc"}, {"--window-id", "0x100000000"}, {"--fps", "--very-long-flag-name-that-overflows-the-buffer"},
      {"--display"}, {"--display", ""}, {"--coverage", "0x10"}, {"--change-rate", "+5"}, {"--change-rate", " 5"},
      {"--idle", "0"}, {"--idle", "86401"}, {"--idle"}, {"--lock-after", "-1"}, {"--lock-after", "2147483648"},
      {"--lock-command", ""}, {"--lock-command"},
  };
  for (const auto& args : refused) {
    LinuxOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.rfind("quillomarent: ", 0), 0u) << error;
    // "; see --help" is 12 characters long.
    EXPECT_EQ(error.substr(error.size() - 12), "; see --help") << error;
    EXPECT_LT(error.size(), 100u) << error;
    // Only the first 20 characters are looked for, since a long argument may be cut to keep the
    // line short: the longest flag here is sought as "--very-long-flag-nam". Where a value is
    // missing, the last argument is the flag itself.
    const std::string shown = std::string(args.back()).substr(0, 20);
    EXPECT_NE(error.find(shown), std::string::npos) << "names the argument: " << error;
  }
}

// What a refusal names: the flag, the value and what the flag takes.
TEST(LinuxFlags, ARefusalNamesTheFlagTheValueAndTheRange) {
  // The whole line is compared, so the flag must appear as it was typed: "-frames" keeps its
  // single dash.
  const struct {
    std::vector<const char*> Args;
    const char* Line;
  } cases[] = {
      {{"--delay", "10000001"}, "quillomarent: --delay takes 0 to 10000000, not '10000001'; see --help"},
      {{"--window-id", "12abc"}, "quillomarent: --window-id takes a window id, decimal or 0x-hex, not '12abc'; see --help"},
      {{"-frames", "0"}, "quillomarent: -frames takes 1 to 2147483647, not '0'; see --help"},
      {{"--display"}, "quillomarent: --display needs a value: a NAME; see --help"},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.Args, &o, &error));
    EXPECT_EQ(error, c.Line);
  }
}

// --delay's default is one: 16000 on X11, 0 with --wayland, as --help says.
TEST(LinuxFlags, TheLeastGapWithoutDelayIsTheOneTheHelpNames) {
  // "--wayland --delay 16000" must give 16000 although that equals the X11 default, so the gap
  // cannot be worked out from the number alone. At 16000 microseconds there are at most 1000000 /
  // 16000 = 62.5 frames a second.
  const struct {
    std::vector<const char*> Args;
    int64_t Gap;
  } cases[] = {
      {{}, 16000}, {{"--root"}, 16000}, {{"--wayland"}, 0}, {{"--wayland", "--delay", "16000"}, 16000},
      {{"--delay", "0"}, 0}, {{"--wayland", "--delay", "5"}, 5},
  };
  for (const auto& c : cases) {
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(Parse(c.Args, &o, &error)) << error;
    EXPECT_EQ(LinuxLeastGap(o), c.Gap) << (c.Args.empty() ? "no flags" : c.Args[0]);
  }
  EXPECT_NE(HackHelp().find("(0 to 10000000; default 16000, with --wayland 0)"), std::string::npos) << HackHelp();
}

TEST(LinuxFlags, WindowIdsInDecimalAndHex) {
  // Ids run from 1 to 2^32 - 1. The first two rows are the same id in both notations: 0x400003 is
  // 4 * 1048576 + 3 = 4194307.
  const struct {
    const char* Text;
    bool Ok;
    unsigned long Id;
  } cases[] = {
      {"4194307", true, 4194307},    {"0x400003", true, 0x400003}, {"0X1f", true, 0x1f},
      {"4294967295", true, 0xFFFFFFFFul}, {"0xFFFFFFFF", true, 0xFFFFFFFFul},
      {"4294967296", false, 0},      {"0", false, 0},              {"0x0", false, 0},
      {"", false, 0},                {" 12", false, 0},            {"+12", false, 0},
      {"-12", false, 0},             {"0x-1", false, 0},           {"0x12g", false, 0},
      {"12 ", false, 0},
  };
  for (const auto& c : cases) {
    // 7 is none of the ids in the table, so finding it afterwards shows that a refused text left
    // the output untouched.
    unsigned long id = 7;
    EXPECT_EQ(ParseWindowId(c.Text, &id), c.Ok) << "'" << c.Text << "'";
    EXPECT_EQ(id, c.Ok ? c.Id : 7ul) << "'" << c.Text << "'";
  }
  // A null text is refused before anything is written, so a null output is allowed with it.
  EXPECT_FALSE(ParseWindowId(nullptr, nullptr));
}

}  // namespace
