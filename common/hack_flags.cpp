/*
 * Reads the hack's command line from left to right into a HackOptions. ParseHackFlags changes only
 * the fields whose flags it meets, so the struct must already hold the values of
 * DefaultHackOptions. A flag that is no plain switch goes to ParseSettingFlag first and then to
 * the tests here. The first refused argument ends the pass, and fields set by earlier flags keep
 * their new values.
 */
#include "common/hack_flags.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char HackUsage[] =
    "usage: quillomarent [--window | --root | --window-id ID | --wayland] [--main-colour N] [--change-rate X]"
    " [--coverage X] [--spawn-points N] [--seed S] [--frames N] [--delay MICROSECONDS] [--fps]";

HackOptions DefaultHackOptions() {
  HackOptions o;
  o.Target = HackTarget::OwnWindow;
  o.WindowId = 0;
  o.Scene = DefaultSettingFlags();
  o.Seeded = false;
  o.Seed = 0;
  o.Frames = 0;
  o.DelayMicroseconds = 16000;
  o.DelayGiven = false;
  o.ShowFps = false;
  return o;
}

// Writes *id only on success. "0x1F" gives 31, "010" is read as decimal 10, and "0x" is refused
// because no digit follows the prefix.
bool ParseWindowId(const char* text, unsigned long* id) {
  if (text == nullptr) return false;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // strtoul alone would take blanks, a sign and an empty hex tail.
  for (const char* p = digits; *p != '\0'; ++p)
    if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) : std::strchr("0123456789", *p))) return false;
  if (*digits == '\0') return false;
  errno = 0;
  const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
  // strtoull reports overflow of its own 64 bits through errno; the last test then holds the id to
  // 32 bits, so 4294967295 passes and 4294967296 does not.
  if (errno != 0 || value == 0 || value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

namespace {
std::string Refusal(const char* what, const char* arg) {
  return std::string("quillomarent: ") + what + " '" + arg + "'; " + HackUsage;
}
}  // namespace

bool ParseHackFlags(int argc, const char* const* argv, HackOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "-root" and "--root" alike; the long spelling is the canonical one.
    const char* name = std::strncmp(arg, "--", 2) == 0 ? arg + 2 : arg[0] == '-' ? arg + 1 : nullptr;
    char flag[32];
    // snprintf answers the length it needed, so a name too long for the buffer is refused, not
    // matched in cut form: 29 characters after the dashes fit, 30 do not. The dash test refuses
    // "---root".
    if (name == nullptr || *name == '-' || std::snprintf(flag, sizeof flag, "--%s", name) >= int(sizeof flag)) {
      *error = Refusal(name == nullptr ? "unexpected argument" : "unknown flag", arg);
      return false;
    }
    if (std::strcmp(flag, "--window") == 0) { o->Target = HackTarget::OwnWindow; continue; }
    if (std::strcmp(flag, "--root") == 0) { o->Target = HackTarget::Root; continue; }
    if (std::strcmp(flag, "--wayland") == 0) { o->Target = HackTarget::Wayland; continue; }
    if (std::strcmp(flag, "--fps") == 0) { o->ShowFps = true; continue; }

    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = false;
    int64_t number = 0;
    // A true answer ends the search with ok telling whether the value was taken; the empty branch
    // keeps such a flag from the refusal below.
    if (ParseSettingFlag(flag, value, &o->Scene, &ok)) {
    } else if (std::strcmp(flag, "--window-id") == 0) {
      ok = ParseWindowId(value, &o->WindowId);
      if (ok) o->Target = HackTarget::WindowId;
    } else if (std::strcmp(flag, "--seed") == 0) {
      ok = o->Seeded = ParseInteger(value, 0, UINT32_MAX, &number);
      if (ok) o->Seed = uint32_t(number);
    } else if (std::strcmp(flag, "--frames") == 0) {
      ok = ParseInteger(value, 1, INT32_MAX, &number);
      if (ok) o->Frames = int32_t(number);
    } else if (std::strcmp(flag, "--delay") == 0) {
      ok = o->DelayGiven = ParseInteger(value, 0, 10000000, &number);
      if (ok) o->DelayMicroseconds = int32_t(number);
    } else {
      *error = Refusal("unknown flag", arg);
      return false;
    }
    if (!ok) {
      *error = value == nullptr ? Refusal("missing value for", arg)
                                : Refusal((std::string("bad value '") + value + "' for").c_str(), arg);
      return false;
    }
    // Steps over the value just used; the switches above continue before this line.
    ++i;
  }
  return true;
}
