/*
 * Turns a command line into a LinuxOptions and builds the usage, help and refusal texts from the
 * same flag tables. ParseFlags matches argv against those tables, then ParseLinuxFlags writes the
 * resulting arguments into the options: scene settings through TakeSettingFlag, the rest by name.
 * It writes only what was given, so the options must already hold their defaults, as
 * DefaultLinuxOptions sets them. A new target or run flag needs both a table row and a branch in
 * that loop.
 */
#include "common/linux_flags.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

const FlagRow HackTargetFlags[] = {
    {"--window", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr,
     "a window of its own, 1280 x 720, titled \"Quillomarent\"; the default", false},
    {"--root", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr,
     "the window in XSCREENSAVER_WINDOW, else the root window", true},
    {"--window-id", FlagKind::Text, "ID", 0, 0, nullptr, nullptr,
     "that window, decimal or 0x-hex; the run ends when it is destroyed", true},
    {"--wayland", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr,
     "every output of the Wayland compositor in WAYLAND_DISPLAY, one frame for all", true},
    {"--display", FlagKind::Text, "NAME", 0, 0, nullptr, "$DISPLAY", "the X display to draw on", false},
    {nullptr, FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, nullptr, false},
};

// The upper bounds fit the 32-bit casts in ParseLinuxFlags. --frames starts at 1, which leaves 0
// in Frames to mean that no count was given.
const FlagRow HackRunFlags[] = {
    {"--seed", FlagKind::Integer, "S", 0, UINT32_MAX, "0 to 4294967295", "the clock",
     "seed in place of the clock: the same seed, the same frames", false},
    {"--frames", FlagKind::Integer, "N", 1, INT32_MAX, "1 to 2147483647", "no end",
     "draw N frames, then keep the last one until ended", false},
    {"--delay", FlagKind::Integer, "MICROSECONDS", 0, 10000000, "0 to 10000000", "16000",
     "pause between frames, 0 for none", false},
    {"--fps", FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, "the frame rate in the bottom-left corner", false},
    {nullptr, FlagKind::Switch, nullptr, 0, 0, nullptr, nullptr, nullptr, false},
};

namespace {
const FlagTables HackTables = {HackTargetFlags, SceneFlags, HackRunFlags, InfoFlags};

std::string Refusal(const std::string& what) { return "quillomarent: " + what + "; " + HackUsage(); }
}  // namespace

std::string HackUsage() { return "usage: quillomarent " + FlagSynopsis(HackTables); }

// No newline is added after FlagHelpLines, so its text has to end its own last line.
std::string HackHelp() {
  return HackUsage() + "\n" + FlagHelpLines(HackTables) +
         "Settings outside the ranges named are bounded as the scene bounds them.\n";
}

LinuxOptions DefaultLinuxOptions() {
  LinuxOptions o;
  o.Target = HackTarget::OwnWindow;
  o.WindowId = 0;
  o.Display = nullptr;
  o.Scene = DefaultSettingFlags();
  o.Seeded = false;
  o.Seed = 0;
  o.Frames = 0;
  // Keep equal to the default that the --delay row prints; DelayGiven tells an explicit 16000 from
  // this one.
  o.DelayMicroseconds = 16000;
  o.DelayGiven = false;
  o.ShowFps = false;
  o.ShowHelp = false;
  o.ShowVersion = false;
  return o;
}

// Leaves *id alone on failure. "0x1F" gives 31, and "010" gives 10, since the base is passed
// outright and a leading zero does not mean octal.
bool ParseWindowId(const char* text, unsigned long* id) {
  if (text == nullptr) return false;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // strtoul alone would take blanks, a sign and an empty hex tail.
  for (const char* p = digits; *p != '\0'; ++p)
    if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) : std::strchr("0123456789", *p))) return false;
  // Catches "" and a bare "0x", which pass the loop above without a digit being checked.
  if (*digits == '\0') return false;
  // strtoull reports overflow through errno but never clears it, so an older error would refuse a
  // good number.
  errno = 0;
  const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
  if (errno != 0 || value == 0 || value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

bool ParseLinuxFlags(int argc, const char* const* argv, LinuxOptions* o, std::string* error) {
  std::vector<FlagArg> args;
  std::string refused;
  if (!ParseFlags(argc, argv, HackTables, &args, &refused)) {
    *error = Refusal(refused);
    return false;
  }
  // Arguments apply in order, so the last target flag here decides Target. A refusal midway leaves
  // the earlier ones written to *o.
  for (const FlagArg& a : args) {
    if (TakeSettingFlag(a, &o->Scene)) continue;
    if (IsFlag(a, "--window")) o->Target = HackTarget::OwnWindow;
    else if (IsFlag(a, "--root")) o->Target = HackTarget::Root;
    else if (IsFlag(a, "--wayland")) o->Target = HackTarget::Wayland;
    else if (IsFlag(a, "--window-id")) {
      if (!ParseWindowId(a.Text, &o->WindowId)) {
        *error = Refusal(BadValueText(a));
        return false;
      }
      // Set only once the number has parsed, so a refused ID does not change the target.
      o->Target = HackTarget::WindowId;
    } else if (IsFlag(a, "--display")) o->Display = a.Text;
    else if (IsFlag(a, "--seed")) {
      o->Seeded = true;
      o->Seed = uint32_t(a.Integer);
    } else if (IsFlag(a, "--frames")) o->Frames = int32_t(a.Integer);
    else if (IsFlag(a, "--delay")) {
      o->DelayMicroseconds = int32_t(a.Integer);
      o->DelayGiven = true;
    }
    else if (IsFlag(a, "--fps")) o->ShowFps = true;
    else if (IsFlag(a, "--help")) o->ShowHelp = true;
    else if (IsFlag(a, "--version")) o->ShowVersion = true;
  }
  return true;
}
