// Where OpenGL and GLU come from. This test lives in a folder of its own beside decoy
// opengl32.dll and glu32.dll, which leave "<their path>.ran" when their entry point runs
// and export nothing, and CTest runs it with Wine told to prefer a native DLL of either
// name to its own: a load by bare name would take a decoy.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/win32/system_gl.h"

namespace {

std::string OwnFolder() {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\'));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(GlLoader, LoadsOpenGlAndGluFromTheSystemFolder) {
  const std::string folder = OwnFolder();
  ASSERT_FALSE(folder.empty());
  for (const char* file : {"opengl32.dll", "glu32.dll"}) {
    ASSERT_TRUE(Exists(folder + "\\" + file)) << "no decoy " << file << " beside the test in " << folder;
    DeleteFileA((folder + "\\" + file + ".ran").c_str());
  }

  ASSERT_TRUE(LoadGlFunctions());
  EXPECT_NE(gluSphere, nullptr);
  EXPECT_NE(glBegin, nullptr);
  char system[MAX_PATH] = "";
  ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
  for (const char* file : {"opengl32.dll", "glu32.dll"}) {
    char loaded[MAX_PATH] = "";
    ASSERT_NE(GetModuleFileNameA(GetModuleHandleA(file), loaded, MAX_PATH), 0u) << file << " is not loaded";
    EXPECT_EQ(lstrcmpiA(loaded, (std::string(system) + "\\" + file).c_str()), 0) << loaded;
    EXPECT_FALSE(Exists(folder + "\\" + file + ".ran")) << "the decoy " << file << " beside the test was loaded";
  }
  EXPECT_TRUE(LoadGlFunctions()) << "a second call answers from the loaded table";
}

}  // namespace
