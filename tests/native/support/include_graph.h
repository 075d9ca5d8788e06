// The module graph of a source tree, read from its #include lines: which folder each
// file belongs to, which folders it reaches, and what breaks the declared layout.
// Layers, lowest first: settings, then scene and common side by side (neither includes
// the other), host (its portable top level and one folder per platform), then the
// programs (tools, bench, tests). A folder may include
// only a lower layer. Among the host folders: each may include host's portable top
// level; host/x11 and host/wayland also host/linux, what the Linux hosts share; no two
// platform hosts include each other, and only the Linux entry (host/linux/main.cpp)
// includes both. Portable folders (settings, scene, common, host's top level) include
// no Win32, X11, Wayland or EGL header; each host folder only its own platform's
// (host/linux none).
#pragma once
#include <string>
#include <vector>

// One #include line of the tree, as read.
struct IncludeLine {
  std::string File;    // the including file, relative to the root ("scene/renderer.cpp")
  int Line;            // 1-based
  std::string Target;  // the named header as written ("scene/gl_api.h", "windows.h")
  bool Angled;         // <...> rather than "..."
};

// Every #include of every .h and .cpp under `root` (build folders, hidden folders and
// the named fixture folders left out), in path order. Lines inside block comments or
// after a line comment do not count; #if does not matter: every branch is read.
std::vector<IncludeLine> ReadIncludes(const std::string& root, const std::vector<std::string>& skipped = {});

// The module a file belongs to: "settings", "scene", "common", "host", "host/<platform>"
// (win32, x11, wayland, linux), "host/linux/main.cpp" (the entry), "tools", "bench",
// "tests", "resources"; "" for a file outside the declared layout.
std::string ModuleOf(const std::string& file);

// Every way the tree at `root` breaks the layout, one line each, "" lines never; empty
// when it keeps it. Checked: a quoted include that names no file of the tree (relative
// to the root, else to the including file's folder) and no generated header (one that
// CMake configures from a template named as it is plus ".in", from the root); a file
// outside the declared layout; a portable module including a platform header, a host
// folder another platform's; an include against the direction; a cycle between
// folders, each named once.
std::vector<std::string> CheckIncludeGraph(const std::string& root, const std::vector<std::string>& skipped = {});
