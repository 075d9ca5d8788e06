// The Linux program's settings file, quillomarent.conf: lines of `name = value` with the
// long flag names of the settings a user keeps (the four scene settings, delay, idle,
// lock-after, lock-command), read through the command line's own flag rows, under the
// command line. The idle watcher and the Wayland saver read it; the X11 targets take
// their settings from XScreenSaver. A bad line never stops a run: it gives one warning,
// and its setting keeps its value. Portable, so every rule is tested without a session.
#pragma once
#include <string>
#include <vector>

#include "host/linux/linux_flags.h"

// The file's place: $XDG_CONFIG_HOME/quillomarent/quillomarent.conf where XDG_CONFIG_HOME
// is an absolute path (the XDG base directory rule: a relative one is ignored), else
// $HOME/.config/quillomarent/quillomarent.conf; "" when HOME is not absolute either.
std::string SettingsFilePath(const char* xdgConfigHome, const char* home);

// Applies `text`, the file at `path`, over *options, each good line as its flag would be
// (the last of a name given twice wins). Blank lines and lines whose first non-blank
// character is '#' are skipped; a line may end in CR LF; blanks around the name and the
// value are dropped, and the value is the rest of the line (it may hold '=' and '#').
// One warning per bad line, "quillomarent: PATH:LINE: WHAT; the line is ignored", for no
// '=', an unknown name (flags that are not such settings included) and a value the flag
// refuses (bad, or out of its range); outside text escaped. Text values stay valid for
// the process.
std::vector<std::string> ApplySettingsText(const std::string& path, const std::string& text, LinuxOptions* options);

// The same for the file at `path`: a missing file (or a path of "") applies nothing and
// warns nothing; one that cannot be read gives "quillomarent: PATH: cannot read it:
// <reason>; the file is ignored".
std::vector<std::string> ApplySettingsFile(const std::string& path, LinuxOptions* options);

// Whether a run whose command line gave `commandLine` reads the file: the idle watcher
// (--idle and no target) and the Wayland saver (--wayland, or no target in a session
// that ChooseLinuxTarget gives to Wayland); never an X11 target, and never a run given
// --no-settings-file (the watcher's saver: the watcher read the file, once, and gives
// every setting on the saver's command line, so that a bad line warns once).
bool ReadsSettingsFile(const LinuxOptions& commandLine, const char* display, const char* waylandDisplay);

// For the program's start, with *options already read from argv (a good command line):
// where ReadsSettingsFile, *options becomes the defaults, then the file at
// SettingsFilePath(xdgConfigHome, home), then argv over them. The file's warnings.
std::vector<std::string> MergeSettingsFile(int argc, const char* const* argv, const char* xdgConfigHome,
                                           const char* home, const char* display, const char* waylandDisplay,
                                           LinuxOptions* options);
