// The command line of quillomarent, the one Linux program of both hosts: where it draws
// (an X11 window for XScreenSaver, or every output of a Wayland compositor), the four
// settings, the pacing and the length of a run. Portable, so every rule is tested
// without a display.
#pragma once
#include <cstdint>
#include <string>

#include "common/flags.h"

enum class HackTarget {
  OwnWindow,  // --window (the default): a window of its own
  Root,       // --root: $XSCREENSAVER_WINDOW, else the root window
  WindowId,   // --window-id ID
  Wayland,    // --wayland: every output of $WAYLAND_DISPLAY
};

struct LinuxOptions {
  HackTarget Target;         // the last of --window, --root, --window-id and --wayland wins
  bool TargetGiven;          // one of those, or --display, given: no choice from the session
  unsigned long WindowId;    // with --window-id: non-zero, at most 32 bits
  const char* Display;       // --display NAME: the X display; null: $DISPLAY
  SettingFlags Scene;        // the four settings, empty-store defaults unless given
  bool Seeded;               // --seed given: it replaces the reseed from the clock
  uint32_t Seed;             // --seed S
  int64_t Frames;            // --frames N: N steps, then the last one held; 0 = no end
  int32_t DelayMicroseconds; // --delay: the least time between frames, 0 .. 10 s; the
                             // run's is LinuxLeastGap's
  bool DelayGiven;           // --delay given: the Wayland saver keeps it; without, it
                             // draws at every step its outputs' refresh allows
  bool ShowFps;              // --fps: the frame rate in the bottom-left corner
  int32_t ShownFd;           // --shown-fd: the Wayland saver tells this descriptor once
                             // every output has drawn (the watcher's lock-after counts
                             // from then); -1: none
  int32_t IdleSeconds;       // --idle: the watcher's idle time, 1 .. 86400 s; 0 = no watcher
  bool IdleGiven;            // --idle given: run the idle watcher, unless a target is given
  int32_t LockAfterSeconds;  // --lock-after: the saver's time shown before the lock, 0 and up
  bool LockAfterGiven;       // --lock-after given: the watcher locks; without, it never does
  const char* LockCommand;   // --lock-command CMD, a shell command; null: DefaultLockCommand
  bool Verbose;              // --verbose: the watcher names its idle source in one line
  bool NoSettingsFile;       // --no-settings-file: the command line alone, the file unread
                             // (the watcher's saver, whose settings came merged)
  InfoRequest Info;          // --help (print HackHelp()) and --version: print, draw nothing
};

// The defaults, from the tables: own window on $DISPLAY, empty-store settings, clock
// seed, no end, 16000 us, no fps.
LinuxOptions DefaultLinuxOptions();

// The hack's flags: where it draws, the scene's settings (SceneFlags), the run, then
// --help and --version.
extern const FlagRow HackTargetFlags[];
extern const FlagRow HackRunFlags[];
// The idle watcher's: --idle, --lock-after, --lock-command, --verbose and
// --no-settings-file.
extern const FlagRow HackIdleFlags[];
// The lock command when --lock-command is not given.
extern const char* const DefaultLockCommand;  // "loginctl lock-session"
// "usage: quillomarent [--window | ...]": one line made from the tables, the source of
// truth for the manual page's flag list and the dialog file's flags.
std::string HackUsage();
// What --help prints: the usage, then a line for each flag with its range and default.
std::string HackHelp();

// The least microseconds between two frames the run asks for: --delay; without it
// 16000 for an X11 window (every step of 60 a second drawn) and 0 with --wayland, whose
// frames follow the outputs' frame callbacks. The one place of that default.
int64_t LinuxLeastGap(const LinuxOptions& options);

// Reads argv[1..argc-1] over the defaults. Each flag may also be written with one dash (-root), as
// XScreenSaver's own lists do. False, with one line (no newline) in *error for an
// unknown flag or argument, a missing value or a value out of range: the flag, the value
// and what it takes, then a pointer to --help (RefusalLine), under 100 characters.
bool ParseLinuxFlags(int argc, const char* const* argv, LinuxOptions* options, std::string* error);
// The same over *options as they stand (the settings file's values), not the defaults.
bool ParseLinuxFlagsOver(int argc, const char* const* argv, LinuxOptions* options, std::string* error);
// One flag that takes a value, written with two dashes ("--delay"), and its value, over
// *options as ParseLinuxFlags reads them (its Given mark set). False, with ParseFlags'
// line in *error ("--delay takes 0 to 10000000, not 'soon'": no program name, no
// pointer to --help), for an unknown flag or a refused value; nothing is stored then.
bool SetLinuxFlag(const char* name, const char* text, LinuxOptions* options, std::string* error);

// Where a run that names no target (no --window, --root, --window-id, --wayland or
// --display) draws, from $DISPLAY and $WAYLAND_DISPLAY (null or empty: unset): the own
// window when DISPLAY is set, else the Wayland saver when WAYLAND_DISPLAY is. A target
// given stays. False, with "quillomarent: no display: neither DISPLAY nor WAYLAND_DISPLAY
// is set" in *error, when nothing chose and neither is set.
bool ChooseLinuxTarget(const char* display, const char* waylandDisplay, LinuxOptions* options, std::string* error);

// A window id as XScreenSaver writes it: decimal or 0x-hex, non-zero, at most 32 bits
// (X resource ids are 29 bits), nothing else around it.
bool ParseWindowId(const char* text, unsigned long* id);
