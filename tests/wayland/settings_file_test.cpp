// The settings file: one table of files, each with the settings and the warnings it
// gives; where the file lies; which runs read it; and the command line over it.
#include "host/linux/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The settings the file may give, and the marks the Wayland saver and the watcher follow.
std::string Summary(const LinuxOptions& o) {
  // A longer text would be cut at 511 characters, so a new case with a long lock command may need
  // a larger buffer.
  char text[512];
  // The " given" mark is printed beside the delay because a file that states the default, 16000,
  // still changes the options. Idle and lock-after show "-" until their marks are set. The
  // temporary strings behind the c_str() calls live until the whole snprintf call has ended.
  std::snprintf(text, sizeof text,
                "main-colour %lld, change-rate %g, coverage %g, spawn-points %lld, delay %d%s, idle %s, lock-after %s, "
                "lock-command %s",
                (long long)o.Scene.MainColour, o.Scene.ChangeRate, o.Scene.Coverage, (long long)o.Scene.SpawnPoints,
                o.DelayMicroseconds, o.DelayGiven ? " given" : "",
                o.IdleGiven ? std::to_string(o.IdleSeconds).c_str() : "-",
                o.LockAfterGiven ? std::to_string(o.LockAfterSeconds).c_str() : "-",
                o.LockCommand != nullptr ? ("'" + std::string(o.LockCommand) + "'").c_str() : "-");
  return text;
}

// Summary() of untouched options. Cases whose lines are all refused, or that have no file to read,
// expect exactly this text, so a changed default must be changed here and in the longer texts
// below.
const char* const Defaults =
    "main-colour 215, change-rate 5, coverage 24, spawn-points 15, delay 16000, idle -, lock-after -, lock-command -";

// A folder of the test's own, removed at the end.
struct TempFolder {
  std::string Path;
  TempFolder() {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen letters over the
    // X's in place.
    char name[] = "/tmp/quillo-settings-XXXXXX";
    Path = mkdtemp(name);
  }
  ~TempFolder() {
    const std::string command = "rm -rf '" + Path + "'";
    // EXPECT and not ASSERT: the fatal form returns from the function, which gtest does not
    // support in a destructor.
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
};

// Writes the bytes as they are, so "\r\n" ends and a last line without a newline reach the parser
// unchanged. A failed ASSERT leaves this helper but not the test that called it. The folder must
// exist already.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  // Buffered bytes may reach the disk only at fclose, so a full disk can first show up here.
  ASSERT_EQ(std::fclose(file), 0);
}

// The search goes on behind the inserted text. A folder name that happened to contain `from` is
// thus not replaced again, and the loop ends. With "PATH" and "/tmp/q", "PATH:1: x" becomes
// "/tmp/q:1: x".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Tells the test what to put at the path. The last two differ in outcome: a missing file is
// silent, an unreadable one gives a warning. A folder fails to read even for root, whom file
// permissions would not stop.
enum class Source {
  File,       // Text is the file
  Missing,    // no file at the path
  Directory,  // a folder at the path: it cannot be read
};

struct FileCase {
  // Becomes part of the test's name, so it must be unique in the table and hold just letters,
  // digits and underscores.
  const char* Name;
  Source From;
  // Null where no file is written; the test reads it for Source::File alone.
  const char* Text;
  const char* Settings;               // Summary() after the file
  std::vector<const char*> Warnings;  // PATH stands for the file's path
};

const FileCase FileCases[] = {
    {"EverySetting", Source::File,
     "main-colour = 40\nchange-rate = 2.5\ncoverage = 30\nspawn-points = 20\ndelay = 20000\nidle = 300\n"
     "lock-after = 10\nlock-command = swaylock -f\n",
     "main-colour 40, change-rate 2.5, coverage 30, spawn-points 20, delay 20000 given, idle 300, lock-after 10, "
     "lock-command 'swaylock -f'",
     {}},
    {"BlanksAroundOrNone", Source::File, "delay=20000\n \t coverage \t =  30  \n",
     "main-colour 215, change-rate 5, coverage 30, spawn-points 15, delay 20000 given, idle -, lock-after -, "
     "lock-command -",
     {}},
    {"CommentsAndBlankLinesCountAsLines", Source::File, "# mine\n\n   # indented\n\t\nbogus = 1\n", Defaults,
     {"quillomarent: PATH:5: unknown setting 'bogus'; the line is ignored"}},
    {"UnknownName", Source::File, "dealy = 20000\n", Defaults,
     {"quillomarent: PATH:1: unknown setting 'dealy'; the line is ignored"}},
    {"FlagsThatAreNoSetting", Source::File, "seed = 5\nfps = 1\nwayland = 1\n--delay = 20000\n", Defaults,
     {"quillomarent: PATH:1: unknown setting 'seed'; the line is ignored",
      "quillomarent: PATH:2: unknown setting 'fps'; the line is ignored",
      "quillomarent: PATH:3: unknown setting 'wayland'; the line is ignored",
      "quillomarent: PATH:4: unknown setting '--delay'; the line is ignored"}},
    {"BadValue", Source::File, "delay = soon\nchange-rate = 2,5\nlock-command =\n", Defaults,
     {"quillomarent: PATH:1: --delay takes 0 to 10000000, not 'soon'; the line is ignored",
      "quillomarent: PATH:2: --change-rate takes a number, not '2,5'; the line is ignored",
      "quillomarent: PATH:3: --lock-command takes a CMD, not ''; the line is ignored"}},
    {"OutOfRange", Source::File, "delay = 10000001\nidle = 0\nspawn-points = 2147483648\n", Defaults,
     {"quillomarent: PATH:1: --delay takes 0 to 10000000, not '10000001'; the line is ignored",
      "quillomarent: PATH:2: --idle takes 1 to 86400, not '0'; the line is ignored",
      "quillomarent: PATH:3: --spawn-points takes a whole number, not '2147483648'; the line is ignored"}},
    {"NoEquals", Source::File, "delay 20000\n", Defaults,
     {"quillomarent: PATH:1: no '=' in 'delay 20000'; the line is ignored"}},
    // A bad line leaves the others, before and after it, as they are.
    {"BadLineAmongGoodOnes", Source::File, "main-colour = 40\ndelay = x\ncoverage = 30\n",
     "main-colour 40, change-rate 5, coverage 30, spawn-points 15, delay 16000, idle -, lock-after -, lock-command -",
     {"quillomarent: PATH:2: --delay takes 0 to 10000000, not 'x'; the line is ignored"}},
    {"LastOfANameWins", Source::File, "delay = 20000\ndelay = 30000",
     "main-colour 215, change-rate 5, coverage 24, spawn-points 15, delay 30000 given, idle -, lock-after -, "
     "lock-command -",
     {}},
    {"CrLfLineEnds", Source::File, "delay = 20000\r\nlock-command = swaylock -f\r\n# note\r\nbad\r\n",
     "main-colour 215, change-rate 5, coverage 24, spawn-points 15, delay 20000 given, idle -, lock-after -, "
     "lock-command 'swaylock -f'",
     {"quillomarent: PATH:4: no '=' in 'bad'; the line is ignored"}},
    // The value is the rest of the line.
    {"ValueWithEqualsAndHash", Source::File, "lock-command = env A=B swaylock # now\n",
     "main-colour 215, change-rate 5, coverage 24, spawn-points 15, delay 16000, idle -, lock-after -, "
     "lock-command 'env A=B swaylock # now'",
     {}},
    {"ControlCharactersEscaped", Source::File, "na\x1b[31mme = 1\ndelay\x07 x\x1b\ndelay = 1\x1b\n", Defaults,
     {"quillomarent: PATH:1: unknown setting 'na\\x1b[31mme'; the line is ignored",
      "quillomarent: PATH:2: no '=' in 'delay\\x07 x\\x1b'; the line is ignored",
      "quillomarent: PATH:3: --delay takes 0 to 10000000, not '1\\x1b'; the line is ignored"}},
    {"EmptyFile", Source::File, "", Defaults, {}},
    {"MissingFile", Source::Missing, nullptr, Defaults, {}},
    {"UnreadableFile", Source::Directory, nullptr, Defaults,
     {"quillomarent: PATH: cannot read it: Is a directory; the file is ignored"}},
};

// Empty, because each case makes its own folder in the test body. The parameterised cases run
// under the prefix Files/, which keeps their names apart from the plain SettingsFile tests below.
class SettingsFile : public testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, GivesItsSettingsAndWarnings) {
  const FileCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.Path + "/quillomarent.conf";
  // For Source::Missing neither branch runs, and the path stays without a file.
  if (c.From == Source::File) WriteFile(path, c.Text);
  if (c.From == Source::Directory) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  }
  // Starts from the defaults, so the summary shows just what the file changed.
  LinuxOptions o = DefaultLinuxOptions();
  const std::vector<std::string> warnings = ApplySettingsFile(path, &o);
  EXPECT_EQ(Summary(o), c.Settings);
  std::vector<std::string> expected;
  // The folder's name is known only at run time, so the table writes PATH and the real path goes
  // in here.
  for (const char* warning : c.Warnings) expected.push_back(Replaced(warning, "PATH", path));
  // Compares the whole lists: a missing, extra or reordered warning fails.
  EXPECT_EQ(warnings, expected);
}

// The lambda names each case after its Name, so a failure reads as BadValue and not as an index.
INSTANTIATE_TEST_SUITE_P(Files, SettingsFile, testing::ValuesIn(FileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.Name; });

// An absolute XDG folder wins. Unset, empty or relative, it gives way to .config under the home
// folder, which must be absolute too; failing both, the path is empty.
TEST(SettingsFile, PlaceFollowsTheXdgRule) {
  const struct {
    const char *Xdg, *Home, *Path;
  } cases[] = {
      {"/x/config", "/home/u", "/x/config/quillomarent/quillomarent.conf"},
      {nullptr, "/home/u", "/home/u/.config/quillomarent/quillomarent.conf"},
      {"", "/home/u", "/home/u/.config/quillomarent/quillomarent.conf"},
      {"relative/config", "/home/u", "/home/u/.config/quillomarent/quillomarent.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "home", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SettingsFilePath(c.Xdg, c.Home), c.Path) << (c.Xdg ? c.Xdg : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
}

// Which runs read the file, and the command line over it: the watcher and the Wayland
// saver do; the X11 targets keep XScreenSaver's settings, and the watcher's saver
// (--no-settings-file) has them all on its command line.
TEST(SettingsFile, FlagWinsOverTheFileInTheRunsThatReadIt) {
  // Plays the part of the XDG configuration folder, which is why the file must lie in a
  // quillomarent folder inside it.
  TempFolder folder;
  ASSERT_EQ(mkdir((folder.Path + "/quillomarent").c_str(), 0700), 0);
  // The bogus line gives exactly one warning, which serves below as the sign that the file was
  // read.
  WriteFile(folder.Path + "/quillomarent/quillomarent.conf", "delay = 20000\nmain-colour = 40\nbogus = 1\n");
  const struct {
    std::vector<const char*> Args;
    // Stand for the X11 and Wayland display variables, passed as arguments so that the session
    // running the test has no influence.
    const char *Display, *Wayland;
    bool Reads;
    // 215 is the default, 40 comes from the file and 7 from a flag.
    int64_t Colour;
    // 16000 is the default, 20000 comes from the file and 30000 from a flag.
    int32_t Delay;
  } cases[] = {
      {{"--wayland", "--delay", "30000"}, nullptr, "wayland-0", true, 40, 30000},
      {{"--wayland"}, ":0", "wayland-0", true, 40, 20000},
      {{"--idle", "60", "--main-colour", "7"}, nullptr, "wayland-0", true, 7, 20000},
      // No target in a Wayland session: the Wayland saver.
      {{}, nullptr, "wayland-0", true, 40, 20000},
      // No target where DISPLAY is set: the own X11 window.
      {{}, ":0", "wayland-0", false, 215, 16000},
      {{"--root"}, nullptr, "wayland-0", false, 215, 16000},
      {{"--window-id", "0x400001"}, ":0", nullptr, false, 215, 16000},
      {{"--idle", "60", "--window"}, ":0", nullptr, false, 215, 16000},
      {{"--wayland", "--no-settings-file", "--main-colour", "7"}, nullptr, "wayland-0", false, 7, 16000},
      {{"--no-settings-file"}, nullptr, "wayland-0", false, 215, 16000},
      {{"--idle", "60", "--no-settings-file"}, nullptr, "wayland-0", false, 215, 16000},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = c.Args;
    argv.insert(argv.begin(), "quillomarent");
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(ParseLinuxFlags(int(argv.size()), argv.data(), &o, &error)) << error;
    // The flags are parsed first and then handed over again with the options, and a flag must
    // still win: in the first row the file says 20000 and the result stays 30000. The home folder
    // does not exist, so a wrong fall back to it would find no file and lose the warning.
    const std::vector<std::string> warnings = MergeSettingsFile(int(argv.size()), argv.data(), folder.Path.c_str(),
                                                                "/nonexistent", c.Display, c.Wayland, &o);
    const std::string what = c.Args.empty() ? "(no flags)" : std::string(c.Args[0]);
    EXPECT_EQ(warnings.size(), c.Reads ? 1u : 0u) << what;
    EXPECT_EQ(o.Scene.MainColour, c.Colour) << what;
    EXPECT_EQ(o.DelayMicroseconds, c.Delay) << what;
    // This shortcut holds while no row passes --delay 16000 itself; such a row would be given and
    // yet equal the default.
    EXPECT_EQ(o.DelayGiven, c.Delay != 16000) << what;
  }
}

// The example the package installs: every setting of the file, each commented out; with
// the comment marks taken away, every line is good.
TEST(SettingsFile, PackagedExampleNamesEverySettingAndEachIsGood) {
  std::FILE* file = std::fopen(QUILLO_EXAMPLE_CONF, "rb");
  ASSERT_NE(file, nullptr) << QUILLO_EXAMPLE_CONF;
  std::string example, uncommented;
  char chunk[4096];
  // Appends just the bytes read, since the last chunk is usually shorter than the buffer.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) example.append(chunk, got);
  std::fclose(file);
  LinuxOptions o = DefaultLinuxOptions();
  // As installed the example must hold nothing but comments and blank lines, so neither a warning
  // nor a changed setting may come out.
  EXPECT_TRUE(ApplySettingsText("example", example, &o).empty());
  EXPECT_EQ(Summary(o), Defaults) << "the example changes nothing as installed";
  std::vector<std::string> names;
  for (size_t start = 0; start < example.size();) {
    size_t end = example.find('\n', start);
    // A last line without a newline runs to the end of the text; `start` then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = example.size();
    std::string line = example.substr(start, end - start);
    start = end + 1;
    // A setting, not prose: "#name = value" with no blank after the mark.
    if (line.size() > 1 && line[0] == '#' && line[1] != ' ' && line.find('=') != std::string::npos) {
      line.erase(0, 1);
      // The name runs to the first blank: "#delay = 16000" gives "delay". Written without blanks,
      // the whole "delay=16000" would be taken and the comparison below would fail.
      names.push_back(line.substr(0, line.find(' ')));
    }
    // Prose lines keep their mark and remain comments, so what is parsed below differs from the
    // example in its settings alone.
    uncommented += line + "\n";
  }
  // The order counts as well, so a new setting needs its place both here and in the example.
  const std::vector<std::string> all = {"main-colour", "change-rate", "coverage",   "spawn-points",
                                        "delay",       "idle",        "lock-after", "lock-command"};
  EXPECT_EQ(names, all);
  o = DefaultLinuxOptions();
  EXPECT_EQ(ApplySettingsText("example", uncommented, &o), std::vector<std::string>{});
  // The delay equals the default and still reads "given", because the example now states it.
  EXPECT_EQ(Summary(o),
            "main-colour 215, change-rate 5, coverage 24, spawn-points 15, delay 16000 given, idle 300, lock-after 60, "
            "lock-command 'swaylock -f'");
}

}  // namespace
