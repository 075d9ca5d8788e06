#include "include_graph.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Layers, lowest first; an include must go to a lower one. Among the host folders the
// table below says instead which may include which.
// The scene and the code several programs share are side by side: neither includes the
// other.
const std::map<std::string, int> Layers = {
    {"settings", 0}, {"resources", 0}, {"scene", 1}, {"common", 1}, {"host", 3},
    {"tools", 4},    {"bench", 4},     {"tests", 4},
};
const std::set<std::string> Platforms = {"win32", "x11", "wayland", "linux"};
// The program's entry that picks one of several platform hosts: a module of its own,
// above them all, so the hosts themselves never include each other.
const std::string LinuxEntry = "host/linux/main.cpp";
// One above the hosts' layer 3, so host/linux may include host/x11 but not the reverse. It equals
// the layer of tools and tests, which therefore may not include host/linux.
constexpr int EntryLayer = 4;
// Matched against whole module names: "host" covers files directly in host/, while host/x11 and
// its like may use platform headers.
const std::set<std::string> Portable = {"settings", "scene", "common", "host"};

// What each host folder may include of the other host folders, and which platform's
// headers: host/linux/ is what both Linux hosts share (no display of either), the entry
// alone knows both.
struct HostFolder {
  std::set<std::string> Hosts;      // host modules it may include
  std::set<std::string> Platforms;  // header families it may include: "win32", "x11", "wayland"
};
const std::map<std::string, HostFolder> HostFolders = {
    {"host", {{}, {}}},
    {"host/win32", {{"host"}, {"win32"}}},
    {"host/linux", {{"host"}, {}}},
    {"host/x11", {{"host", "host/linux"}, {"x11"}}},
    {"host/wayland", {{"host", "host/linux"}, {"wayland"}}},
    {LinuxEntry, {{"host", "host/linux", "host/x11", "host/wayland"}, {}}},
};

int LayerOf(const std::string& module) {
  if (module == LinuxEntry) return EntryLayer;
  const std::string top = module.substr(0, module.find('/'));
  return Layers.at(top);
}

// A folder as messages name it, "host/x11/"; the entry by its file.
std::string Shown(const std::string& module) { return module == LinuxEntry ? module : module + "/"; }

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char other than EOF.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Searching backwards from position 0 can match at the start alone, so the rest of the text is
// never scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The platform whose header `target` is: "win32" (WGL included; Windows file names in
// any case), "x11" (GLX included), "wayland" (EGL, xkbcommon and the generated protocol
// headers included); "" for any other.
std::string PlatformOf(const std::string& target) {
  const std::string name = Lower(target);
  static const std::set<std::string> win32 = {"windows.h", "commctrl.h", "imm.h",    "shellapi.h",
                                              "mmsystem.h", "objbase.h", "shlobj.h", "scrnsave.h"};
  if (win32.count(name) != 0 || StartsWith(name, "gl/wgl")) return "win32";
  if (StartsWith(name, "win") && name.find('/') == std::string::npos) return "win32";  // winuser.h, wingdi.h, ...
  if (StartsWith(name, "x11/") || StartsWith(name, "gl/glx")) return "x11";
  const std::string protocol = "-client-protocol.h";
  const bool generated = name.size() > protocol.size() && name.compare(name.size() - protocol.size(), protocol.size(), protocol) == 0;
  if (StartsWith(name, "egl/") || StartsWith(name, "wayland-") || StartsWith(name, "xkbcommon/") || generated)
    return "wayland";
  return "";
}

std::string Folder(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash);
}

// The tree's file a quoted include names: from the root, else beside the includer.
std::string Resolve(const std::set<std::string>& files, const IncludeLine& line) {
  if (files.count(line.Target) != 0) return line.Target;
  const std::string folder = Folder(line.File);
  // Folds ".." by text alone: "../b.h" in tests/native/a.cpp becomes "tests/b.h". Forward slashes
  // are needed to match the entries of files.
  const std::string beside = fs::path(folder.empty() ? line.Target : folder + "/" + line.Target)
                                 .lexically_normal()
                                 .generic_string();
  return files.count(beside) != 0 ? beside : "";
}

std::string Where(const IncludeLine& line) {
  return line.File + ":" + std::to_string(line.Line) + " includes " + (line.Angled ? "<" : "\"") + line.Target +
         (line.Angled ? ">" : "\"");
}

// The text of an #include line's target, or false when the line is none.
bool ParseInclude(const std::string& text, std::string* target, bool* angled) {
  // Blanks are allowed before and after the #. An include through a macro, or #include_next, has
  // no quote or bracket where one is expected and is refused. The outputs are written on success
  // and otherwise left alone.
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || text[at] != '#') return false;
  at = text.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || text.compare(at, 7, "include") != 0) return false;
  at = text.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (text[at] != '"' && text[at] != '<')) return false;
  const char close = text[at] == '"' ? '"' : '>';
  const size_t end = text.find(close, at + 1);
  if (end == std::string::npos) return false;
  *target = text.substr(at + 1, end - at - 1);
  *angled = close == '>';
  return true;
}

// Every .h and .cpp under `root`, relative to it, sorted; build folders, hidden folders
// and the skipped ones left out.
std::vector<std::string> ListSources(const std::string& root, const std::vector<std::string>& skipped) {
  std::vector<std::string> files;
  const fs::path base(root);
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), base).generic_string();
    if (it->is_directory()) {
      // Both "build" and the skipped names are compared with the path from the root, so a folder
      // named build deeper down is still searched; the dot test applies at every depth.
      const bool skip = it->path().filename().string()[0] == '.' || relative == "build" ||
                        std::find(skipped.begin(), skipped.end(), relative) != skipped.end();
      // Without this the iterator would still descend into the folder on its next step.
      if (skip) it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (it->is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(relative);
  }
  // Directory order is unspecified; sorting keeps the order of the reported problems the same from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<IncludeLine> ReadIncludes(const std::string& root, const std::vector<std::string>& skipped) {
  const fs::path base(root);
  std::vector<IncludeLine> lines;
  for (const std::string& file : ListSources(root, skipped)) {
    std::ifstream in(base / file);
    std::string text;
    bool inComment = false;
    for (int number = 1; std::getline(in, text); ++number) {
      if (inComment) {
        const size_t end = text.find("*/");
        // The line number still advances here, because the loop header counts it.
        if (end == std::string::npos) continue;
        inComment = false;
        // What follows the end of the comment is parsed as a line of its own, so an include there
        // is found.
        text = text.substr(end + 2);
      }
      std::string target;
      bool angled = false;
      // Parsed before the search for an opening comment, so an include followed by the start of a
      // block comment still counts.
      if (ParseInclude(text, &target, &angled)) lines.push_back({file, number, target, angled});
      // A block comment opened on this line, outside any line comment, runs on.
      const size_t open = text.find("/*"), line = text.find("//");
      if (open != std::string::npos && (line == std::string::npos || open < line) &&
          text.find("*/", open + 2) == std::string::npos)
        inComment = true;
    }
  }
  return lines;
}

std::string ModuleOf(const std::string& file) {
  const size_t slash = file.find('/');
  if (slash == std::string::npos) return "";
  const std::string top = file.substr(0, slash), rest = file.substr(slash + 1);
  if (top == "tools" || top == "bench" || top == "tests" || top == "resources") return top;
  const bool flat = rest.find('/') == std::string::npos;
  if (top == "settings" || top == "scene" || top == "common") return flat ? top : "";
  if (top != "host") return "";
  if (flat) return "host";
  if (file == LinuxEntry) return LinuxEntry;
  const std::string platform = rest.substr(0, rest.find('/'));
  return Platforms.count(platform) != 0 ? "host/" + platform : "";
}

std::vector<std::string> CheckIncludeGraph(const std::string& root, const std::vector<std::string>& skipped) {
  const std::vector<IncludeLine> lines = ReadIncludes(root, skipped);
  std::vector<std::string> problems;

  const std::vector<std::string> sources = ListSources(root, skipped);
  const std::set<std::string> files(sources.begin(), sources.end());
  for (const std::string& file : files)
    if (ModuleOf(file).empty()) problems.push_back(file + " lies outside the declared layout");

  // Folder edges, each with the first include that makes it.
  std::map<std::pair<std::string, std::string>, std::string> edges;
  for (const IncludeLine& line : lines) {
    const std::string from = ModuleOf(line.File);
    if (from.empty()) continue;
    const std::string platform = line.Angled ? PlatformOf(line.Target) : "";
    const auto host = HostFolders.find(from);
    if (!platform.empty() && Portable.count(from) != 0)
      problems.push_back(Where(line) + ": a platform header in portable " + from + "/");
    else if (!platform.empty() && host != HostFolders.end() && host->second.Platforms.count(platform) == 0)
      problems.push_back(Where(line) + ": " + Shown(from) + " takes no " + platform + " header");
    if (line.Angled) continue;
    // A header that CMake configures from a template beside it ("X.in") is that file.
    const std::string target = fs::is_regular_file(fs::path(root) / (line.Target + ".in"))
                                   ? line.Target
                                   : Resolve(files, line);
    if (target.empty()) {
      problems.push_back(Where(line) + ": no such file in the tree");
      continue;
    }
    const std::string to = ModuleOf(target);
    if (to.empty() || to == from) continue;
    edges.emplace(std::make_pair(from, to), Where(line));
    const auto fromHost = HostFolders.find(from);
    const bool bothHosts = fromHost != HostFolders.end() && HostFolders.count(to) != 0;
    const bool allowed = bothHosts ? fromHost->second.Hosts.count(to) != 0 : LayerOf(from) > LayerOf(to);
    if (!allowed) problems.push_back(Where(line) + ": " + Shown(from) + " may not depend on " + Shown(to));
  }

  // Cycles: every strongly connected set of two or more folders, named once (Tarjan).
  std::map<std::string, std::vector<std::string>> next;
  for (const auto& edge : edges) next[edge.first.first].push_back(edge.first.second);
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    index[node] = low[node] = counter++;
    stack.push_back(node);
    onStack.insert(node);
    for (const std::string& to : next[node]) {
      if (index.count(to) == 0) {
        visit(to);
        low[node] = std::min(low[node], low[to]);
      } else if (onStack.count(to) != 0) {
        low[node] = std::min(low[node], index[to]);
      }
    }
    if (low[node] != index[node]) return;
    std::vector<std::string> members;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      onStack.erase(member);
      members.push_back(member);
    } while (member != node);
    if (members.size() < 2) return;
    std::sort(members.begin(), members.end());
    std::string text = "folders in a cycle:";
    for (const std::string& m : members) text += " " + Shown(m);
    for (const auto& edge : edges) {
      const bool inside = std::count(members.begin(), members.end(), edge.first.first) != 0 &&
                          std::count(members.begin(), members.end(), edge.first.second) != 0;
      if (inside) text += "; " + edge.second;
    }
    problems.push_back(text);
  };
  for (const auto& edge : edges)
    if (index.count(edge.first.first) == 0) visit(edge.first.first);
  return problems;
}
