// The idle watcher's window-free rules: the saver's command line reads back as the
// watcher's settings, the lines about its children, the lock commands that wait for
// logind, and the claim file's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/linux/settings_file.h"
#include "host/wayland/idle_rules.h"

namespace {

// Puts a program name before the flags, since ParseLinuxFlags takes them in argc/argv form. The
// vector comes by value, so the caller's list keeps its length. A refused flag is recorded by
// EXPECT_TRUE and the test goes on with the options as they are. LockCommand in the result is a
// bare pointer, so the argument strings should outlive the options; here they are literals or
// strings that live as long as the loop body.
LinuxOptions Parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "quillomarent");
  LinuxOptions o = DefaultLinuxOptions();
  std::string error;
  EXPECT_TRUE(ParseLinuxFlags(int(args.size()), args.data(), &o, &error)) << error;
  return o;
}

// A round trip: flags become the watcher's options, SaverCommandLine turns those into words, and
// the same parser reads the words back. The checks fall into three groups: what must be dropped,
// what the saver's line adds, and what must come through unchanged.
TEST(IdleRules, TheSaversCommandLineReadsBackAsTheWatchersSettings) {
  // The first row leaves nearly all settings at their defaults. The second gives the scene, seed,
  // delay and frame flags along with lock flags that must not pass on. The third uses numbers at
  // the edges of a 32-bit float, which come back equal only when written with enough digits.
  const std::vector<std::vector<const char*>> watchers = {
      {"--idle", "300"},
      {"--idle", "2", "--main-colour", "-7", "--change-rate", "0.1", "--coverage", "1e-3", "--spawn-points", "60",
       "--seed", "4294967295", "--delay", "0", "--fps", "--frames", "9", "--lock-after", "0", "--lock-command",
       "swaylock -f", "--verbose"},
      {"--coverage", "3.4028234e38", "--change-rate", "-1.17549435e-38", "--idle", "86400"},
  };
  for (const auto& args : watchers) {
    const LinuxOptions watcher = Parsed(args);
    const std::vector<std::string> line = SaverCommandLine(watcher, "/usr/libexec/xscreensaver/quillomarent", 3);
    // A fatal check, because the next lines index elements 0 and 1.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line[0], "/usr/libexec/xscreensaver/quillomarent");
    EXPECT_EQ(line[1], "--wayland");
    std::vector<const char*> again;
    // Starts at 1 because Parsed adds its own program name. The pointers lead into the strings of
    // `line`, which must stay unchanged while `saver` is in use.
    for (size_t i = 1; i < line.size(); ++i) again.push_back(line[i].c_str());
    const LinuxOptions saver = Parsed(again);
    EXPECT_EQ(saver.Target, HackTarget::Wayland);
    EXPECT_FALSE(saver.IdleGiven) << "the saver is no second watcher";
    EXPECT_FALSE(saver.LockAfterGiven);
    EXPECT_EQ(saver.LockCommand, nullptr);
    EXPECT_FALSE(saver.Verbose);
    EXPECT_TRUE(saver.NoSettingsFile);
    // The 3 is the last argument given to SaverCommandLine above.
    EXPECT_EQ(saver.ShownFd, 3) << "it tells the watcher when it shows, for lock-after";
    // With no X display and a Wayland one, a run without --no-settings-file would read the file,
    // so false here shows that flag at work.
    EXPECT_FALSE(ReadsSettingsFile(saver, nullptr, "wayland-0"))
        << "the watcher read the file once; its saver must not warn again at every showing";
    EXPECT_EQ(saver.Scene.MainColour, watcher.Scene.MainColour);
    EXPECT_EQ(saver.Scene.ChangeRate, watcher.Scene.ChangeRate);
    EXPECT_EQ(saver.Scene.Coverage, watcher.Scene.Coverage);
    EXPECT_EQ(saver.Scene.SpawnPoints, watcher.Scene.SpawnPoints);
    EXPECT_EQ(saver.Seeded, watcher.Seeded);
    EXPECT_EQ(saver.Seed, watcher.Seed);
    // The mark is compared apart from the number: the second row gives --delay 0, the others give
    // none, and the number alone would not tell a given delay from a default one.
    EXPECT_EQ(saver.DelayGiven, watcher.DelayGiven) << "without --delay the saver follows the refresh";
    EXPECT_EQ(saver.DelayMicroseconds, watcher.DelayMicroseconds);
    EXPECT_EQ(saver.Frames, watcher.Frames);
    EXPECT_EQ(saver.ShowFps, watcher.ShowFps);
  }
}

// An ordinary exit with code 0 gives an empty line, so there is nothing to report. A signal
// without a name, like 77, drops the brackets.
TEST(IdleRules, LinesForASaverThatEndedByItself) {
  const struct {
    ChildStatus Status;
    const char* Line;
  } cases[] = {
      {{true, 0, 0, ""}, ""},
      {{true, 1, 0, ""}, "quillomarent: the saver ended with exit code 1; waiting for the next idle time"},
      {{false, 0, 9, "SIGKILL"},
       "quillomarent: the saver was killed by signal 9 (SIGKILL); waiting for the next idle time"},
      {{false, 0, 11, "SIGSEGV"},
       "quillomarent: the saver was killed by signal 11 (SIGSEGV); waiting for the next idle time"},
      {{false, 0, 77, ""}, "quillomarent: the saver was killed by signal 77; waiting for the next idle time"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaverEndLine(c.Status), c.Line);
}

// Codes 126 and 127 are what a shell returns for a command it cannot run or cannot find, hence
// "cannot start" instead of "failed". A newline in the command shows as \x0a, which keeps the
// message on one line.
TEST(IdleRules, LinesForALockCommandThatDidNotLock) {
  const struct {
    const char* Command;
    ChildStatus Status;
    const char* Line;
  } cases[] = {
      {"swaylock -f", {true, 1, 0, ""}, "quillomarent: the lock command 'swaylock -f' failed with exit code 1; the saver stays"},
      {"no-such-locker", {true, 127, 0, ""},
       "quillomarent: the lock command 'no-such-locker' cannot start (exit code 127); the saver stays"},
      {"/etc/passwd", {true, 126, 0, ""},
       "quillomarent: the lock command '/etc/passwd' cannot start (exit code 126); the saver stays"},
      {"locker", {false, 0, 6, "SIGABRT"},
       "quillomarent: the lock command 'locker' was killed by signal 6 (SIGABRT); the saver stays"},
      {"a\nb", {true, 2, 0, ""}, "quillomarent: the lock command 'a\\x0ab' failed with exit code 2; the saver stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(LockFailureLine(c.Command, c.Status), c.Line);
}

// The first word decides, after leading blanks and tabs and with its folder taken off, and it must
// equal loginctl in full. Arguments play no part: bare loginctl counts, while sh -c does not,
// though it runs loginctl inside.
TEST(IdleRules, OnlyLoginctlWaitsForLogindsLockedHint) {
  const struct {
    const char* Command;
    bool Hint;
  } cases[] = {
      {"loginctl lock-session", true},   {"  /usr/bin/loginctl lock-session", true}, {"loginctl", true},
      {"\tloginctl\tlock-session", true}, {"swaylock -f", false},                     {"loginctl2 lock", false},
      {"/opt/loginctl-wrapper", false},  {"", false},                                {"sh -c 'loginctl lock-session'", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LockDoneOnLockedHint(c.Command), c.Hint) << c.Command;
}

// An absolute display path brings its own folder, so /tmp/x/wl needs no runtime folder. A plain
// name needs an absolute one; without it the path is empty. An unset display counts as wayland-0.
TEST(IdleRules, TheClaimFileLiesBesideTheCompositorsSocket) {
  const struct {
    const char *Display, *RuntimeDir, *Path;
  } cases[] = {
      {"wayland-1", "/run/user/1000", "/run/user/1000/quillomarent-idle-wayland-1.lock"},
      {"wayland-1", "/run/user/1000/", "/run/user/1000/quillomarent-idle-wayland-1.lock"},
      {nullptr, "/run/user/1000", "/run/user/1000/quillomarent-idle-wayland-0.lock"},
      {"/tmp/x/wl", nullptr, "/tmp/x/quillomarent-idle-wl.lock"},
      {"wayland-1", nullptr, ""},
      {"wayland-1", "relative", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WatcherClaimPath(c.Display, c.RuntimeDir), c.Path) << c.Display;
  EXPECT_EQ(SecondWatcherLine(4242, "/run/user/1000/quillomarent-idle-wayland-1.lock"),
            "quillomarent: a watcher already runs in this session: process 4242 "
            "(/run/user/1000/quillomarent-idle-wayland-1.lock)");
  // Process number 0 stands for an unknown holder, and the line then names just the file.
  EXPECT_EQ(SecondWatcherLine(0, "/r/quillomarent-idle-w.lock"),
            "quillomarent: a watcher already runs in this session: /r/quillomarent-idle-w.lock");
}

}  // namespace
