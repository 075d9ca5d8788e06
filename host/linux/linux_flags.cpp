/*
 * Turns a command line into LinuxOptions through tables of rows, each naming a flag, its range,
 * its help text and the field or setter it writes. Defaults, parsing, usage and help all work from
 * the same joined HackTables, so a row changed here changes them together. Options start from the
 * defaults, and further flags are then applied over them. ChooseLinuxTarget comes after parsing,
 * since it relies on TargetGiven to know whether the user already chose where to draw.
 */
#include "host/linux/linux_flags.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Setter for the target switches. A value of 0 leaves Target alone, so a switch that is off cannot
// displace the target another one chose; --window has the default 1 and so supplies OwnWindow.
template <HackTarget target>
bool SetTarget(const FlagArg& arg, void* options, std::string*) {
  if (arg.Integer != 0) static_cast<LinuxOptions*>(options)->Target = target;
  return true;
}

// XScreenSaver's form of a window id, which the Text row alone does not check.
bool SetWindowId(const FlagArg& arg, void* options, std::string* error) {
  LinuxOptions* o = static_cast<LinuxOptions*>(options);
  // No text means no window id: the id is cleared and Target stays as it is, so this row's empty
  // default does not select WindowId.
  if (arg.Text == nullptr) {
    o->WindowId = 0;
    return true;
  }
  if (!ParseWindowId(arg.Text, &o->WindowId)) {
    *error = BadValueText(arg, "a window id, decimal or 0x-hex");
    return false;
  }
  // Set only once the id has parsed. ParseWindowId writes the id on success alone, so a refused
  // value changes neither the id nor the target.
  o->Target = HackTarget::WindowId;
  return true;
}

}  // namespace

// The rows share one TargetGiven mark, --display included: naming just an X display also keeps
// ChooseLinuxTarget from turning to Wayland.
const FlagRow HackTargetFlags[] = {
    {.Name = "--window", .Kind = FlagKind::Switch, .Default = 1,
     .Help = "a window of its own, 1280 x 720, titled \"Quillomarent\"; the default",
     .Set = SetTarget<HackTarget::OwnWindow>, .Given = offsetof(LinuxOptions, TargetGiven)},
    {.Name = "--root", .Kind = FlagKind::Switch, .Help = "the window in XSCREENSAVER_WINDOW, else the root window",
     .OrPrevious = true, .Set = SetTarget<HackTarget::Root>, .Given = offsetof(LinuxOptions, TargetGiven)},
    {.Name = "--window-id", .Kind = FlagKind::Text, .Meta = "ID",
     .Help = "that window, decimal or 0x-hex; the run ends when it is destroyed", .OrPrevious = true,
     .Set = SetWindowId, .Given = offsetof(LinuxOptions, TargetGiven)},
    {.Name = "--wayland", .Kind = FlagKind::Switch,
     .Help = "every output of the Wayland compositor in WAYLAND_DISPLAY, one frame for all", .OrPrevious = true,
     .Set = SetTarget<HackTarget::Wayland>, .Given = offsetof(LinuxOptions, TargetGiven)},
    {.Name = "--display", .Kind = FlagKind::Text, .Meta = "NAME", .DefaultName = "$DISPLAY",
     .Help = "the X display to draw on", .Set = StoreText, .Field = offsetof(LinuxOptions, Display),
     .Given = offsetof(LinuxOptions, TargetGiven)},
    {},
};

// The default of --delay is a value the user could also type, so DelayGiven is what tells the two
// apart for LinuxLeastGap. The default of --shown-fd, -1, lies outside its accepted range and
// needs no such mark.
const FlagRow HackRunFlags[] = {
    SeedFlag("seed in place of the clock: the same seed, the same frames", "the clock",
             offsetof(LinuxOptions, Seed), offsetof(LinuxOptions, Seeded)),
    FramesFlag(1, "1 to 2147483647", 0, "no end", "N steps of the scene, then keep the last one until ended",
               offsetof(LinuxOptions, Frames)),
    {.Name = "--delay", .Kind = FlagKind::Integer, .Meta = "MICROSECONDS", .High = 10000000, .Range = "0 to 10000000",
     .Default = 16000, .DefaultName = "16000, with --wayland 0",
     .Help = "least time between frames, 0 for every step", .Set = StoreInt32,
     .Field = offsetof(LinuxOptions, DelayMicroseconds), .Given = offsetof(LinuxOptions, DelayGiven)},
    {.Name = "--fps", .Kind = FlagKind::Switch, .Help = "the frame rate in the bottom-left corner",
     .Set = StoreSwitch, .Field = offsetof(LinuxOptions, ShowFps)},
    {.Name = "--shown-fd", .Kind = FlagKind::Integer, .Meta = "FD", .High = 2147483647, .Range = "0 to 2147483647",
     .Default = -1, .DefaultName = "none",
     .Help = "with --wayland: a line \"shown\" to descriptor FD, then closed, once every output has drawn",
     .Set = StoreInt32, .Field = offsetof(LinuxOptions, ShownFd)},
    {},
};

const char* const DefaultLockCommand = "loginctl lock-session";

// --idle starts at 1, which leaves 0 free to mean no watcher. --lock-after accepts 0 as a real
// request, to lock as the saver shows, so only LockAfterGiven can say that no lock was asked for.
const FlagRow HackIdleFlags[] = {
    {.Name = "--idle", .Kind = FlagKind::Integer, .Meta = "SECONDS", .Low = 1, .High = 86400, .Range = "1 to 86400",
     .DefaultName = "no watcher",
     .Help = "watch the Wayland session: the saver on every output after SECONDS without input", .Set = StoreInt32,
     .Field = offsetof(LinuxOptions, IdleSeconds), .Given = offsetof(LinuxOptions, IdleGiven)},
    {.Name = "--lock-after", .Kind = FlagKind::Integer, .Meta = "SECONDS", .High = 2147483647,
     .Range = "0 to 2147483647", .DefaultName = "no lock",
     .Help = "with --idle: lock once the saver has shown SECONDS, 0 as it shows", .Set = StoreInt32,
     .Field = offsetof(LinuxOptions, LockAfterSeconds), .Given = offsetof(LinuxOptions, LockAfterGiven)},
    {.Name = "--lock-command", .Kind = FlagKind::Text, .Meta = "CMD", .DefaultName = DefaultLockCommand,
     .Help = "the shell command that locks the session", .Set = StoreText,
     .Field = offsetof(LinuxOptions, LockCommand)},
    {.Name = "--verbose", .Kind = FlagKind::Switch, .Help = "with --idle: name the idle source in one line",
     .Set = StoreSwitch, .Field = offsetof(LinuxOptions, Verbose)},
    {.Name = "--no-settings-file", .Kind = FlagKind::Switch,
     .Help = "read no settings file, the command line alone (the watcher gives it to its saver)",
     .Set = StoreSwitch, .Field = offsetof(LinuxOptions, NoSettingsFile)},
    {},
};

namespace {
// SceneFlags and InfoFlags fill structs nested in LinuxOptions, so each comes with the offset of
// its struct; the other tables carry offsets from LinuxOptions itself.
const FlagTables HackTables = {HackTargetFlags, {SceneFlags, offsetof(LinuxOptions, Scene)}, HackRunFlags, HackIdleFlags,
                               {InfoFlags, offsetof(LinuxOptions, Info)}};

}  // namespace

std::string HackUsage() { return "usage: quillomarent " + FlagSynopsis(HackTables); }

std::string HackHelp() {
  return HackUsage() + "\n" + FlagHelpLines(HackTables) +
         "Settings outside the ranges named are bounded as the scene bounds them.\n";
}

LinuxOptions DefaultLinuxOptions() {
  LinuxOptions o{};
  std::string error;
  SetFlagDefaults(HackTables, &o, &error);
  return o;
}

// With --wayland alone the stored 16000 is passed over and the gap is 0; --wayland --delay 16000
// gives 16000, as does an X11 run without --delay.
int64_t LinuxLeastGap(const LinuxOptions& options) {
  return options.Target == HackTarget::Wayland && !options.DelayGiven ? 0 : options.DelayMicroseconds;
}

bool ParseWindowId(const char* text, unsigned long* id) {
  if (text == nullptr) return false;
  // The prefix alone picks the base, so a leading zero does not mean octal: "010" is 10, while
  // "0x2A" is read from "2A" as 42.
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // strtoul alone would take blanks, a sign and an empty hex tail.
  for (const char* p = digits; *p != '\0'; ++p)
    if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) : std::strchr("0123456789", *p))) return false;
  // An empty string and a bare "0x" both pass the loop above without a digit checked, and are
  // refused here.
  if (*digits == '\0') return false;
  errno = 0;
  const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
  // errno catches numbers too large for 64 bits, the last test those above 32: "0xFFFFFFFF" is
  // taken, "0x100000000" refused.
  if (errno != 0 || value == 0 || value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

bool ParseLinuxFlags(int argc, const char* const* argv, LinuxOptions* o, std::string* error) {
  *o = DefaultLinuxOptions();
  return ParseLinuxFlagsOver(argc, argv, o, error);
}

bool ParseLinuxFlagsOver(int argc, const char* const* argv, LinuxOptions* o, std::string* error) {
  // Holds the bare reason until RefusalLine has put it into the full line; on success *error is
  // left untouched.
  std::string refused;
  if (ApplyFlags(argc, argv, HackTables, o, &refused)) return true;
  *error = RefusalLine("quillomarent", refused);
  return false;
}

bool SetLinuxFlag(const char* name, const char* text, LinuxOptions* o, std::string* error) {
  // A made-up command line of one flag and its value, with the program name in the first place as
  // in a real argv, so a single setting passes the same checks as a typed one.
  const char* const argv[] = {"quillomarent", name, text};
  return ApplyFlags(3, argv, HackTables, o, error);
}

bool ChooseLinuxTarget(const char* display, const char* waylandDisplay, LinuxOptions* o, std::string* error) {
  const bool x11 = display != nullptr && *display != '\0';
  const bool wayland = waylandDisplay != nullptr && *waylandDisplay != '\0';
  // A set DISPLAY wins even when WAYLAND_DISPLAY is set too; Target then keeps the value it came
  // with.
  if (o->TargetGiven || x11) return true;
  if (!wayland) {
    *error = "quillomarent: no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  o->Target = HackTarget::Wayland;
  return true;
}
