/*
 * Turns the text of a user's settings file into option values by handing each name and value to
 * SetLinuxFlag as if it were a flag. MergeSettingsFile drives the rest: ReadsSettingsFile decides
 * whether this run uses the file, ApplySettingsFile reads its bytes, and ApplySettingsText parses
 * them over fresh defaults, over which argv is then parsed again. Warnings go back to the caller
 * instead of being printed.
 */
#include "host/linux/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "common/escape_controls.h"

namespace {

// The settings a user keeps in the file; every other flag (targets, --seed, --frames,
// --fps, --verbose, --help) belongs to one run and is an unknown name here.
const char* const FileSettings[] = {"main-colour", "change-rate", "coverage", "spawn-points",
                                    "delay",       "idle",        "lock-after", "lock-command"};

// A deque, because push_back leaves its earlier strings where they are; a growing vector would
// move them and could leave the options' pointers dangling.
struct SettingsFileModule {
  // The Text values read (lock-command): the options point into them for the process's
  // life, as they point into argv for a flag.
  std::deque<std::string> Texts;
};
SettingsFileModule File;

bool IsFileSetting(const std::string& name) {
  for (const char* setting : FileSettings)
    if (name == setting) return true;
  return false;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // Without this, a text of blanks alone would pass npos to substr, which throws.
  if (first == std::string::npos) return "";
  // For "  a b " first is 2 and the last non-blank is 4, so 3 characters stay, the inner blank
  // included.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string SettingsFilePath(const char* xdgConfigHome, const char* home) {
  if (IsAbsolute(xdgConfigHome)) return std::string(xdgConfigHome) + "/quillomarent/quillomarent.conf";
  if (IsAbsolute(home)) return std::string(home) + "/.config/quillomarent/quillomarent.conf";
  return "";
}

std::vector<std::string> ApplySettingsText(const std::string& path, const std::string& text, LinuxOptions* options) {
  std::vector<std::string> warnings;
  size_t start = 0;
  // Skipped lines are counted too, so a warning's number matches the line in an editor.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // For a last line without a newline this is one past the size, which ends the loop.
    start = end + 1;
    // Dropped before trimming, since Trimmed strips only spaces and tabs.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "quillomarent: " + EscapeControls(path) + ":" + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      warnings.push_back(where + "no '=' in '" + EscapeControls(line) + "'; the line is ignored");
      continue;
    }
    const std::string name = Trimmed(line.substr(0, equals));
    if (!IsFileSetting(name)) {
      warnings.push_back(where + "unknown setting '" + EscapeControls(name) + "'; the line is ignored");
      continue;
    }
    // Stored before the flag is set, so the pointer handed over outlives this call. The split is
    // at the first '=', so "lock-command = a=b" gives the value "a=b".
    File.Texts.push_back(Trimmed(line.substr(equals + 1)));
    std::string error;
    if (!SetLinuxFlag(("--" + name).c_str(), File.Texts.back().c_str(), options, &error))
      warnings.push_back(where + error + "; the line is ignored");
  }
  return warnings;
}

std::vector<std::string> ApplySettingsFile(const std::string& path, LinuxOptions* options) {
  if (path.empty()) return {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // ENOTDIR means that a parent in the path is no directory, so the file is just as absent.
  if (file == nullptr && (errno == ENOENT || errno == ENOTDIR)) return {};
  std::string text;
  int failure = file == nullptr ? errno : 0;
  if (file != nullptr) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    // fread returns 0 at the end and on an error alike. After an error the part already read is
    // dropped, not applied.
    if (std::ferror(file)) failure = errno != 0 ? errno : EIO;
    std::fclose(file);
  }
  if (failure != 0)
    return {"quillomarent: " + EscapeControls(path) + ": cannot read it: " + std::strerror(failure) +
            "; the file is ignored"};
  return ApplySettingsText(path, text, options);
}

bool ReadsSettingsFile(const LinuxOptions& commandLine, const char* display, const char* waylandDisplay) {
  if (commandLine.NoSettingsFile) return false;
  if (commandLine.IdleGiven && !commandLine.TargetGiven) return true;
  // A copy, because ChooseLinuxTarget writes the target it picks and the caller's options must
  // stay as given.
  LinuxOptions chosen = commandLine;
  std::string error;
  return ChooseLinuxTarget(display, waylandDisplay, &chosen, &error) && chosen.Target == HackTarget::Wayland;
}

std::vector<std::string> MergeSettingsFile(int argc, const char* const* argv, const char* xdgConfigHome,
                                           const char* home, const char* display, const char* waylandDisplay,
                                           LinuxOptions* options) {
  if (!ReadsSettingsFile(*options, display, waylandDisplay)) return {};
  // Starting from *options would let the file override flags; from defaults, with argv parsed
  // last, the flags win.
  LinuxOptions merged = DefaultLinuxOptions();
  std::vector<std::string> warnings = ApplySettingsFile(SettingsFilePath(xdgConfigHome, home), &merged);
  std::string error;
  // The command line was read once already, so it is good.
  ParseLinuxFlagsOver(argc, argv, &merged, &error);
  *options = merged;
  return warnings;
}
