// The include-graph checker over small fixture trees written to a temporary folder: a
// tree that keeps the layout, and one tree per kind of break with every line the
// checker must report for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/include_graph.h"

namespace fs = std::filesystem;

namespace {

// An include line, built so that this file's own lines never start with one.
std::string Q(const std::string& target) { return std::string("#") + "include \"" + target + "\"\n"; }
std::string A(const std::string& target) { return std::string("#") + "include <" + target + ">\n"; }

using Tree = std::vector<std::pair<std::string, std::string>>;  // file, text

// A tree written to disk for as long as the object lives: the constructor writes the files and the
// destructor deletes the whole folder. Read the tree while the object is alive, and pass the
// object by reference, since the destructor of a copy would delete the same folder.
class FixtureTree {
 public:
  explicit FixtureTree(const Tree& tree) {
    // The process id keeps apart test programs that run at the same time, and the counter keeps
    // apart the trees of one process. In process 4120 the first two folders end in -4120-1 and
    // -4120-2.
    static int count = 0;
    root_ = fs::temp_directory_path() / ("quillo-include-graph-" + std::to_string(getpid()) + "-" +
                                         std::to_string(++count));
    // A process that died before its destructors ran may have left a folder of this name, and its
    // old files would be read as part of the new tree. When there is no such folder this does
    // nothing.
    fs::remove_all(root_);
    for (const auto& file : tree) {
      const fs::path path = root_ / file.first;
      // An output stream creates a file but not the folders above it. Folders that exist already
      // are left as they are, so a tree may list its files in any order.
      fs::create_directories(path.parent_path());
      // The stream is a temporary, closed at the end of this statement, so the text is on disk
      // before anything reads the tree. Opening it creates the file even when there is no text to
      // write, which is enough for a header that is there only to be included.
      std::ofstream(path) << file.second;
    }
    // Matters only for a tree with no files, where the loop has created nothing and the root would
    // not exist.
    fs::create_directories(root_);
  }
  ~FixtureTree() { fs::remove_all(root_); }
  std::string Root() const { return root_.string(); }

 private:
  fs::path root_;
};

// The temporary tree lives until the return expression is fully evaluated, so the folder is there
// throughout the check and gone once the caller has the report.
std::vector<std::string> Check(const Tree& tree) { return CheckIncludeGraph(FixtureTree(tree).Root()); }

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// Compares the whole report, so a missing line, an extra one or a different order fails the test.
// An expected list of {} says that the tree has no breaks. Expected lines go in the checker's
// order, not the tree's: files outside the layout, then includes by file path and line, then the
// cycle.
void ExpectReport(const Tree& tree, const std::vector<std::string>& expected) {
  const std::vector<std::string> actual = Check(tree);
  // The streamed text is built only on failure, and sets out both reports one entry a line so that
  // they can be compared by eye.
  EXPECT_EQ(actual, expected) << "expected:\n" << Lines(expected) << "actual:\n" << Lines(actual);
}

// Also shows why host/linux/main.cpp counts as a module of its own. It includes headers of
// host/x11/ and host/wayland/, whose sources include host/linux/flags.h; if it belonged to
// host/linux/, those folders would form a cycle. The headers without text are here because a
// quoted include must name a file of the tree.
TEST(IncludeGraph, ATreeThatKeepsTheLayoutPasses) {
  ExpectReport(
      {
          {"settings/settings.h", A("cstdint")},
          {"settings/settings.cpp", Q("settings/settings.h")},
          {"resources/images.cpp", Q("resources/images.h")},
          {"resources/images.h", ""},
          {"scene/gl_api.h", A("GL/gl.h") + A("GL/glu.h")},
          {"scene/renderer.cpp", Q("scene/gl_api.h") + Q("settings/settings.h")},
          {"common/flags.cpp", Q("settings/settings.h") + A("GL/osmesa.h")},
          {"host/path_join.h", ""},
          {"host/win32/main.cpp", A("windows.h") + A("commctrl.h") + Q("host/path_join.h") + Q("common/flags.h")},
          {"common/flags.h", ""},
          {"host/x11/hack.cpp", A("X11/Xlib.h") + A("GL/glx.h") + Q("host/path_join.h") + Q("scene/gl_api.h") +
                                    Q("host/linux/flags.h")},
          {"host/wayland/saver.cpp", A("wayland-client.h") + A("EGL/egl.h") + A("xkbcommon/xkbcommon.h") +
                                         A("xdg-shell-client-protocol.h") + Q("host/linux/flags.h")},
          {"host/linux/flags.h", A("signal.h") + A("poll.h") + Q("host/path_join.h") + Q("common/flags.h")},
          {"tools/render.cpp", Q("common/flags.h") + Q("host/path_join.h")},
          {"bench/windows/bench.cpp", Q("bench/windows/timing.h") + Q("host/win32/main.h")},
          {"bench/windows/timing.h", ""},
          {"host/win32/main.h", A("windows.h")},
          {"tests/native/a_test.cpp", Q("support/helper.h") + Q("host/x11/hack.h") + Q("resources/images.h")},
          {"tests/native/support/helper.h", Q("helper_data.h")},
          {"tests/native/support/helper_data.h", ""},
          {"host/x11/hack.h", ""},
          {"host/wayland/saver.h", ""},
          {"host/linux/main.cpp",
           Q("host/x11/hack.h") + Q("host/wayland/saver.h") + Q("host/linux/flags.h") + Q("common/flags.h")},
      },
      {});
}

// No file includes itself here, even indirectly: the cycle is between folders. host/ and scene/
// reach each other, and so do scene/ and settings/, so all three make one group and one line. That
// line names one include for each folder pair, ordered by the including folder and then the
// included one. It also lists host/ to scene/ and scene/ to settings/, which are allowed
// directions and so have no line of their own.
TEST(IncludeGraph, FoldersThatIncludeEachOtherAreOneCycle) {
  ExpectReport(
      {
          {"scene/window.cpp", Q("host/saver.h")},
          {"scene/window.h", ""},
          {"host/saver.cpp", Q("scene/window.h")},
          {"host/saver.h", ""},
          {"settings/settings.cpp", Q("scene/window.h")},
          {"scene/colour.cpp", Q("settings/settings.h")},
          {"settings/settings.h", ""},
      },
      {
          "scene/window.cpp:1 includes \"host/saver.h\": scene/ may not depend on host/",
          "settings/settings.cpp:1 includes \"scene/window.h\": settings/ may not depend on scene/",
          "folders in a cycle: host/ scene/ settings/; host/saver.cpp:1 includes \"scene/window.h\"; "
          "scene/window.cpp:1 includes \"host/saver.h\"; scene/colour.cpp:1 includes \"settings/settings.h\"; "
          "settings/settings.cpp:1 includes \"scene/window.h\"",
      });
}

TEST(IncludeGraph, PortableFoldersIncludeNoPlatformHeader) {
  ExpectReport(
      {
          {"scene/loader.h", A("cstdint") + A("windows.h") + A("GL/glx.h")},
          {"settings/store.cpp", A("Windows.h") + A("winreg.h")},
          {"common/screen.cpp", A("X11/Xlib.h") + A("EGL/egl.h")},
          {"host/rules.cpp", A("wayland-client.h") + A("xkbcommon/xkbcommon.h") + A("commctrl.h")},
      },
      {
          "common/screen.cpp:1 includes <X11/Xlib.h>: a platform header in portable common/",
          "common/screen.cpp:2 includes <EGL/egl.h>: a platform header in portable common/",
          "host/rules.cpp:1 includes <wayland-client.h>: a platform header in portable host/",
          "host/rules.cpp:2 includes <xkbcommon/xkbcommon.h>: a platform header in portable host/",
          "host/rules.cpp:3 includes <commctrl.h>: a platform header in portable host/",
          "scene/loader.h:2 includes <windows.h>: a platform header in portable scene/",
          "scene/loader.h:3 includes <GL/glx.h>: a platform header in portable scene/",
          "settings/store.cpp:1 includes <Windows.h>: a platform header in portable settings/",
          "settings/store.cpp:2 includes <winreg.h>: a platform header in portable settings/",
      });
}

// Two includes in this tree are allowed and must stay out of the report: host/wayland/ may use
// host/linux/, and tests/ may use resources/. Only common/ and scene/ include each other; the
// other breaks run one way and never lead back, so they add no cycle.
TEST(IncludeGraph, EveryIncludeAgainstTheDirectionIsNamed) {
  ExpectReport(
      {
          {"scene/session.cpp", Q("common/flags.h")},
          {"common/offscreen.cpp", Q("scene/session.h")},
          {"scene/session.h", ""},
          {"common/flags.h", Q("host/win32/store.h")},
          {"host/rules.cpp", Q("host/win32/store.h")},
          {"host/win32/store.h", Q("host/x11/window.h")},
          {"host/x11/window.h", Q("tools/flags.h") + Q("host/wayland/seat.h")},
          {"host/wayland/seat.h", Q("host/linux/main.h")},
          {"host/linux/main.h", Q("tools/flags.h")},
          {"tools/flags.h", Q("tests/support/fixture.h") + Q("bench/timing.h")},
          {"tests/support/fixture.h", Q("resources/images.h")},
          {"bench/timing.h", ""},
          {"resources/images.h", Q("settings/settings.h")},
          {"settings/settings.h", ""},
      },
      {
          "common/flags.h:1 includes \"host/win32/store.h\": common/ may not depend on host/win32/",
          "common/offscreen.cpp:1 includes \"scene/session.h\": common/ may not depend on scene/",
          "host/linux/main.h:1 includes \"tools/flags.h\": host/linux/ may not depend on tools/",
          "host/rules.cpp:1 includes \"host/win32/store.h\": host/ may not depend on host/win32/",
          "host/win32/store.h:1 includes \"host/x11/window.h\": host/win32/ may not depend on host/x11/",
          "host/x11/window.h:1 includes \"tools/flags.h\": host/x11/ may not depend on tools/",
          "host/x11/window.h:2 includes \"host/wayland/seat.h\": host/x11/ may not depend on host/wayland/",
          "resources/images.h:1 includes \"settings/settings.h\": resources/ may not depend on settings/",
          "scene/session.cpp:1 includes \"common/flags.h\": scene/ may not depend on common/",
          "tools/flags.h:1 includes \"tests/support/fixture.h\": tools/ may not depend on tests/",
          "tools/flags.h:2 includes \"bench/timing.h\": tools/ may not depend on bench/",
          "folders in a cycle: common/ scene/; common/offscreen.cpp:1 includes \"scene/session.h\"; "
          "scene/session.cpp:1 includes \"common/flags.h\"",
      });
}

// Each host folder's own includes: the other host folders it may reach, and only its own
// platform's headers; the Linux hosts' shared folder no display's at all.
TEST(IncludeGraph, EachHostFolderIncludesItsOwnPlatformAndTheFoldersBelowIt) {
  ExpectReport(
      {
          {"host/linux/flags.h", Q("host/x11/window.h") + Q("host/wayland/seat.h") + Q("host/rules.h")},
          {"host/linux/clock.cpp", A("time.h") + A("X11/Xlib.h") + A("wayland-client.h") + A("windows.h")},
          {"host/linux/main.cpp", Q("host/x11/window.h") + Q("host/wayland/seat.h") + A("EGL/egl.h")},
          {"host/rules.h", ""},
          {"host/x11/window.h", Q("host/linux/flags.h") + Q("host/linux/main.cpp") + Q("host/rules.h")},
          {"host/x11/window.cpp", A("GL/glx.h") + A("EGL/egl.h") + A("xdg-shell-client-protocol.h")},
          {"host/wayland/seat.h", Q("host/linux/flags.h")},
          {"host/wayland/seat.cpp", A("wayland-client.h") + A("X11/Xlib.h") + A("GL/wglext.h")},
          {"host/win32/store.h", Q("host/linux/flags.h") + A("windows.h") + A("GL/glx.h")},
      },
      {
          "host/linux/clock.cpp:2 includes <X11/Xlib.h>: host/linux/ takes no x11 header",
          "host/linux/clock.cpp:3 includes <wayland-client.h>: host/linux/ takes no wayland header",
          "host/linux/clock.cpp:4 includes <windows.h>: host/linux/ takes no win32 header",
          "host/linux/flags.h:1 includes \"host/x11/window.h\": host/linux/ may not depend on host/x11/",
          "host/linux/flags.h:2 includes \"host/wayland/seat.h\": host/linux/ may not depend on host/wayland/",
          "host/linux/main.cpp:3 includes <EGL/egl.h>: host/linux/main.cpp takes no wayland header",
          "host/wayland/seat.cpp:2 includes <X11/Xlib.h>: host/wayland/ takes no x11 header",
          "host/wayland/seat.cpp:3 includes <GL/wglext.h>: host/wayland/ takes no win32 header",
          "host/win32/store.h:1 includes \"host/linux/flags.h\": host/win32/ may not depend on host/linux/",
          "host/win32/store.h:3 includes <GL/glx.h>: host/win32/ takes no x11 header",
          "host/x11/window.cpp:2 includes <EGL/egl.h>: host/x11/ takes no wayland header",
          "host/x11/window.cpp:3 includes <xdg-shell-client-protocol.h>: host/x11/ takes no wayland header",
          "host/x11/window.h:2 includes \"host/linux/main.cpp\": host/x11/ may not depend on host/linux/main.cpp",
          "folders in a cycle: host/linux/ host/linux/main.cpp host/wayland/ host/x11/; "
          "host/linux/flags.h:2 includes \"host/wayland/seat.h\"; host/linux/flags.h:1 includes \"host/x11/window.h\"; "
          "host/linux/main.cpp:2 includes \"host/wayland/seat.h\"; host/linux/main.cpp:1 includes \"host/x11/window.h\"; "
          "host/wayland/seat.h:1 includes \"host/linux/flags.h\"; host/x11/window.h:1 includes \"host/linux/flags.h\"; "
          "host/x11/window.h:2 includes \"host/linux/main.cpp\"",
      });
}

// A folder name that is valid under host/ does not make a valid subfolder elsewhere, so
// scene/win32/ is outside the layout. An include whose target is not found gets that one line and
// no verdict on direction.
TEST(IncludeGraph, FilesOutsideTheLayoutAndIncludesOfNoFileAreReported) {
  ExpectReport(
      {
          {"main.cpp", ""},
          {"scene/win32/loader.cpp", ""},
          {"host/beos/saver.cpp", ""},
          {"gui/window.h", ""},
          {"scene/renderer.cpp", Q("scene/missing.h") + Q("gl_api.h")},
          {"tests/native/a_test.cpp", Q("support/missing.h")},
      },
      {
          "gui/window.h lies outside the declared layout",
          "host/beos/saver.cpp lies outside the declared layout",
          "main.cpp lies outside the declared layout",
          "scene/win32/loader.cpp lies outside the declared layout",
          "scene/renderer.cpp:1 includes \"scene/missing.h\": no such file in the tree",
          "scene/renderer.cpp:2 includes \"gl_api.h\": no such file in the tree",
          "tests/native/a_test.cpp:1 includes \"support/missing.h\": no such file in the tree",
      });
}

// The template common/version.h.in stands for common/version.h, in the same folder. The include
// from scene/ is therefore refused for its direction and not as a missing file, while
// scene/version.h, with no template beside it, is missing.
TEST(IncludeGraph, AConfiguredHeaderIsTheFileOfItsTemplate) {
  ExpectReport(
      {
          {"common/version.h.in", "#define QUILLO_VERSION \"@QUILLO_VERSION@\"\n"},
          {"common/flags.cpp", Q("common/version.h")},
          {"scene/colour.cpp", Q("common/version.h") + Q("scene/version.h")},
      },
      {
          "scene/colour.cpp:1 includes \"common/version.h\": scene/ may not depend on common/",
          "scene/colour.cpp:2 includes \"scene/version.h\": no such file in the tree",
      });
}

// Each skipped include would break a rule if it were read: settings/ may not depend on scene/ or
// take windows.h, and build/ and .git/ are not in the layout.
TEST(IncludeGraph, CommentsBuildAndHiddenFoldersAreNotRead) {
  ExpectReport(
      {
          {"settings/settings.cpp", "// " + Q("scene/colour.h") + "/* a comment\n" + Q("scene/colour.h") +
                                        "*/\n  " + Q("settings/settings.h") + "int x; // " + A("windows.h")},
          {"settings/settings.h", ""},
          {"scene/colour.h", ""},
          {"build/native/gen.cpp", Q("host/win32/x.h")},
          {".git/hook.cpp", A("windows.h")},
      },
      {});
  // The empty report above would also come from a reader that found nothing, so this part looks at
  // the lines read. Spaces before and after the # must not hide an include.
  const FixtureTree tree({{"scene/a.cpp", Q("scene/b.h") + "  #  include  <cstdint>\n"}, {"scene/b.h", ""}});
  const std::vector<IncludeLine> lines = ReadIncludes(tree.Root());
  // Stops the test on a wrong count, since the checks below index both elements.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Target, "scene/b.h");
  EXPECT_FALSE(lines[0].Angled);
  EXPECT_EQ(lines[1].Target, "cstdint");
  EXPECT_TRUE(lines[1].Angled);
  // Lines count from 1, as in the reports.
  EXPECT_EQ(lines[1].Line, 2);
}

// Works on the path text alone, with no tree on disk. tests/ and bench/ own whatever lies below
// them, at any depth shown here, while scene/ does not own scene/win32/. In host/linux/ only
// main.cpp is split off; linux_flags.h beside it belongs to the folder.
TEST(IncludeGraph, EachFileBelongsToItsFolderOrToNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"scene/renderer.cpp", "scene"},     {"settings/settings.h", "settings"},
      {"common/flags.h", "common"},        {"host/command_line.h", "host"},
      {"host/win32/main.cpp", "host/win32"}, {"host/x11/hack_main.cpp", "host/x11"},
      {"host/wayland/saver.cpp", "host/wayland"}, {"tests/windows/support/saver_run.h", "tests"},
      {"host/linux/main.cpp", "host/linux/main.cpp"}, {"host/linux/linux_flags.h", "host/linux"},
      {"bench/windows/timing.h", "bench"}, {"tools/scene_main.cpp", "tools"},
      {"resources/images.h", "resources"}, {"scene/win32/loader.h", ""},
      {"host/mac/saver.cpp", ""},          {"README.cpp", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ModuleOf(c.first), c.second) << c.first;
}

}  // namespace
